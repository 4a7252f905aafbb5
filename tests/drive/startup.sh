#!/usr/bin/env bash
# The whole program headless: start-up and shut-down lines of the log, the
# frame limit, Escape from the key script, screenshots, logging options,
# starts that fail (no display, no game data, a rejected setup command).
set -u
drive="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 120 frames, then a clean end with exit code 0.
"$drive" --frames 120 --shot 3 "$dir/f3.bmp" -mainlog "$dir/run.log"
rc=$?
[ $rc -eq 0 ] || fail "--frames 120 exit code $rc"
log=$(tr -d '\r' < "$dir/run.log")
first3=$(printf '%s\n' "$log" | head -3)
printf '%s\n' "$first3" | sed -n 1p | grep -q '^(\.\.system\.\.) Starting Application\. ' || fail "first line: $first3"
printf '%s\n' "$first3" | sed -n 2p | grep -qx '(..system..) (Status) \[Warning\] {Error} <Debug>' || fail "legend"
printf '%s\n' "$first3" | sed -n 3p | grep -qx '(uses) Logger, version 1.13a' || fail "logger line"
printf '%s\n' "$log" | grep -qx '<KVLMainUnit, TMain.Create> Quillmoor V0.00 Build 0534' || fail "headline"
rule=$(printf '%s\n' "$log" | grep -B1 -x '<KVLMainUnit, TMain.Create> Quillmoor V0.00 Build 0534' | head -1)
middle='<KVLMainUnit, TMain.Create> Quillmoor V0.00 Build 0534'
[ "$rule" = "$(printf '%*s' ${#middle} '' | tr ' ' '-')" ] || fail "headline rule: $rule"
printf '%s\n' "$log" | tail -2 | head -1 | grep -q '^(QV_SDL, Finalize) QV_SDL: Average ms remaining in each frame: [0-9]*$' || fail "average line"
printf '%s\n' "$log" | tail -1 | grep -q '^(\.\.system\.\.) Terminating Application\. ' || fail "last line"
[ "$(head -c 2 "$dir/f3.bmp")" = "BM" ] || fail "no screenshot"

# Escape ends the game with exit code 0 before the frame limit.
printf '5 down ESCAPE\n6 up ESCAPE\n' > "$dir/keys.txt"
"$drive" --keys "$dir/keys.txt" --frames 1000 -mainlog "$dir/esc.log"
rc=$?
[ $rc -eq 0 ] || fail "escape exit code $rc"

# -nolog writes no log; a bad key script is refused.
"$drive" --frames 2 -nolog -mainlog "$dir/none.log" || fail "nolog run"
[ ! -e "$dir/none.log" ] || fail "-nolog still wrote a log"
printf '5 press ESCAPE\n' > "$dir/bad.txt"
"$drive" --keys "$dir/bad.txt" --frames 2 -nolog 2>/dev/null && fail "bad key script accepted"
# Closing the window (SDL's quit event, which SIGTERM also raises) ends the
# program with exit code 2; the units still shut down.
"$drive" -mainlog "$dir/quit.log" &
pid=$!
# SDL turns SIGTERM into the quit event only once it has started: wait for
# the platform layer's audio line (at most 30 s on a busy machine).
for _ in $(seq 300); do
  grep -q 'BASS: Device initialized\.' "$dir/quit.log" 2>/dev/null && break
  sleep 0.1
done
kill -TERM $pid
wait $pid
rc=$?
[ $rc -eq 2 ] || fail "quit event exit code $rc"
tr -d '\r' < "$dir/quit.log" | tail -1 | grep -q '^(\.\.system\.\.) Terminating Application\. ' || fail "quit: last line"
# A start that fails says why on standard error as well as in the log, the
# units shut down, exit code 1. The reason on standard error is the log's
# error line, after "quillmoor: ".
# (1) SDL that cannot start.
game="$2"
SDL_VIDEODRIVER=no-such-driver "$game" -mainlog "$dir/nosdl.log" 2> "$dir/nosdl.err"
rc=$?
[ $rc -eq 1 ] || fail "SDL start failure exit code $rc"
tr -d '\r' < "$dir/nosdl.log" | grep -q '^{QV_SDL, Initialize} Could not initialize SDL : ' || fail "SDL error line"
tr -d '\r' < "$dir/nosdl.log" | tail -1 | grep -q '^(\.\.system\.\.) Terminating Application\. ' || fail "nosdl: last line"
grep -qx 'quillmoor: Could not initialize SDL : .*' "$dir/nosdl.err" || fail "nosdl: stderr: $(cat "$dir/nosdl.err")"
# (2) No game data: the driver alone in a folder, no Quillmoor.data beside
# it and no archive appended to it; then a file in its place that is no
# archive. Nothing is written in the current folder (no progress file).
mkdir "$dir/bare"
cp "$drive" "$dir/bare/qmdrive"
(cd "$dir/bare" && ./qmdrive --frames 10 -mainlog "$dir/nodata.log" 2> "$dir/nodata.err")
rc=$?
[ $rc -eq 1 ] || fail "no data: exit code $rc"
reason="The game data is missing: there is no $dir/bare/Quillmoor.data and no data archive appended to $dir/bare/qmdrive"
grep -qxF "quillmoor: $reason" "$dir/nodata.err" || fail "no data: stderr: $(cat "$dir/nodata.err")"
tr -d '\r' < "$dir/nodata.log" | grep -qxF "{KVLMainUnit, TMain.Create} $reason" || fail "no data: error line"
tr -d '\r' < "$dir/nodata.log" | tail -1 | grep -q '^(\.\.system\.\.) Terminating Application\. ' || fail "no data: last line"
[ ! -e "$dir/bare/Quillmoor.vmu" ] || fail "no data: a progress file was made"
printf 'not an archive\n' > "$dir/bare/Quillmoor.data"
(cd "$dir/bare" && ./qmdrive --frames 10 -nolog 2> "$dir/baddata.err")
rc=$?
[ $rc -eq 1 ] || fail "damaged data: exit code $rc"
grep -qxF "quillmoor: The game data $dir/bare/Quillmoor.data cannot be used: it is not a valid data archive" \
  "$dir/baddata.err" || fail "damaged data: stderr: $(cat "$dir/baddata.err")"
# (3) A rejected setup command: a menu section with a bad value in a
# Quillmoor.ini of the current folder (it takes precedence over the game's).
mkdir "$dir/badini"
printf '[*Menu2]\r\nRowHeight=4x8\r\n' > "$dir/badini/Quillmoor.ini"
(cd "$dir/badini" && "$drive" --frames 10 -mainlog "$dir/badini.log" 2> "$dir/badini.err")
rc=$?
[ $rc -eq 1 ] || fail "rejected setup command: exit code $rc"
grep -qxF 'quillmoor: Numeric value expected! (ROWHEIGHT=4x8)' "$dir/badini.err" ||
  fail "rejected setup command: stderr: $(cat "$dir/badini.err")"
tr -d '\r' < "$dir/badini.log" | tail -1 | grep -q '^(\.\.system\.\.) Terminating Application\. ' ||
  fail "rejected setup command: last line"
echo "drive startup: ok"
