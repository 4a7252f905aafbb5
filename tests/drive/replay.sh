#!/usr/bin/env bash
# qmdrive --replay: a solution wins, a replay of another map and a cut-off
# replay are refused with a message and exit code 2.
set -u
drive="$1"
solutions="$(cd "$(dirname "$0")/../../data/solutions" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$drive" --replay "$solutions/01.replay" -nolog)
rc=$?
[ $rc -eq 0 ] || fail "solution 01 exit code $rc: $out"
printf '%s\n' "$out" | grep -q '^level 0 (PLEIADES): won at tick [0-9]*, score [0-9]\{6\}, time left [0-9]*, bombs used [0-9]*$' || fail "report: $out"

sed 's/^Map .*/Map 12345678/' "$solutions/01.replay" > "$dir/other.replay"
out=$("$drive" --replay "$dir/other.replay" -nolog 2>&1)
rc=$?
[ $rc -eq 2 ] || fail "other map exit code $rc"
printf '%s\n' "$out" | grep -q 'recorded on another map: its checksum is 12345678' || fail "other map message: $out"

head -n 8 "$solutions/01.replay" > "$dir/cut.replay"
out=$("$drive" --replay "$dir/cut.replay" -nolog 2>&1)
rc=$?
[ $rc -eq 2 ] || fail "cut replay exit code $rc"
printf '%s\n' "$out" | grep -q 'truncated' || fail "cut replay message: $out"

# The keys of a lost run: nothing pressed.
sed -e '/^Keys$/,$d' "$solutions/01.replay" | sed 's/^Ticks .*/Ticks 50/' > "$dir/idle.replay"
printf 'Keys\n50 -\nEnd\n' >> "$dir/idle.replay"
out=$("$drive" --replay "$dir/idle.replay" -nolog)
rc=$?
[ $rc -eq 1 ] || fail "idle run exit code $rc: $out"
printf '%s\n' "$out" | grep -q 'lost at tick 50' || fail "idle report: $out"
# A person's play recorded with -record: menu, star map, level 1, a few
# steps right, Escape; the recording plays back the same run.
printf '20 down RETURN\n22 up RETURN\n80 down RETURN\n82 up RETURN\n150 down RIGHT\n200 up RIGHT\n300 down ESCAPE\n302 up ESCAPE\n' > "$dir/keys.txt"
"$drive" --keys "$dir/keys.txt" --frames 400 -record "$dir/run.replay" -nolog
rc=$?
[ $rc -eq 0 ] || fail "recording run exit code $rc"
[ -f "$dir/run-01.replay" ] || fail "no run-01.replay recorded"
grep -qx 'Level 0' "$dir/run-01.replay" || fail "recorded level: $(head -3 "$dir/run-01.replay")"
grep -q '^[0-9]* R$' "$dir/run-01.replay" || fail "no right steps recorded"
out=$("$drive" --replay "$dir/run-01.replay" -nolog)
rc=$?
[ $rc -eq 1 ] || fail "recorded run exit code $rc: $out"
printf '%s\n' "$out" | grep -q '^level 0 (PLEIADES): lost at tick' || fail "recorded run report: $out"
echo "replay checks passed"
