#!/usr/bin/env bash
# -watch FILE (the replay shown as it plays, as the browser's ?replay=NN
# does): a committed solution (the first level, the first of the solar map,
# the last) wins at the tick --replay reports, with
# "Replay NN: won in T ticks" and exit code 0; a run whose keys end before
# the win is "Replay NN: lost" (exit code 1); a replay that cannot be played
# is refused with a message and exit code 2.
set -u
drive="$1"
solutions="$(cd "$(dirname "$0")/../../data/solutions" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for replay in "$solutions"/01.replay "$solutions"/18.replay "$solutions"/30.replay; do
  n=$(basename "$replay" .replay)
  tick=$("$drive" --replay "$replay" -nolog | sed -n 's/.*: won at tick \([0-9]*\),.*/\1/p')
  [ -n "$tick" ] || fail "--replay did not win $n"
  out=$("$drive" -watch "$replay" -nolog)
  rc=$?
  [ $rc -eq 0 ] || fail "watching $n: exit code $rc: $out"
  [ "$out" = "Replay $n: won in $tick ticks" ] || fail "watching $n: \"$out\", --replay won at tick $tick"
done

# The first six keys of solution 01 only: the level is not won.
sed -e '/^Keys$/,$d' "$solutions/01.replay" | sed 's/^Ticks .*/Ticks 6/' > "$dir/short.replay"
printf 'Keys\n2 R\n1 F\n2 L\n1 U\nEnd\n' >> "$dir/short.replay"
out=$("$drive" -watch "$dir/short.replay" -nolog)
rc=$?
[ $rc -eq 1 ] || fail "short run exit code $rc: $out"
[ "$out" = "Replay 01: lost" ] || fail "short run: $out"

sed 's/^Map .*/Map 12345678/' "$solutions/01.replay" > "$dir/other.replay"
out=$("$drive" -watch "$dir/other.replay" -nolog 2>&1)
rc=$?
[ $rc -eq 2 ] || fail "other map exit code $rc"
printf '%s\n' "$out" | grep -q 'recorded on another map' || fail "other map message: $out"

out=$("$drive" -watch "$dir/missing.replay" -nolog 2>&1)
rc=$?
[ $rc -eq 2 ] || fail "missing file exit code $rc"
printf '%s\n' "$out" | grep -q "^replay: $dir/missing.replay: " || fail "missing file message: $out"
echo "watch checks passed"
