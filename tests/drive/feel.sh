#!/usr/bin/env bash
# The player's additions through the headless driver: the sounds a scripted
# level starts, in order; pause holding the whole screen still; the doubled
# window; --help and the option warnings.
set -u
drive="$1"
game="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1  # the progress file is written to the current directory

# From the title (New game) over the star map (level 0) into the level: walk
# left, down, right and up collecting dots, then drop a bomb into the shaft
# the walk left behind; it falls two cells and explodes.
cat > level.txt <<'KEYS'
5 down RETURN
6 up RETURN
12 down RETURN
13 up RETURN
30 down LEFT
60 up LEFT
60 down DOWN
80 up DOWN
80 down RIGHT
100 up RIGHT
100 down UP
120 up UP
120 down LEFT
130 up LEFT
130 down SPACE
140 up SPACE
250 down ESCAPE
251 up ESCAPE
KEYS
expected="MenuSelect MapConfirm PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot PickupDot BombDropped Explosion"
for sound in "" -nosound; do
  rm -f Quillmoor.vmu
  "$drive" --keys level.txt --frames 300 --sounds sounds.txt -mainlog run.log $sound || fail "level run $sound"
  got=$(cut -d' ' -f2 sounds.txt | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "sounds $sound: $got"
  # The bomb lands two ticks after it was dropped and explodes on the third.
  dropped=$(grep BombDropped sounds.txt | cut -d' ' -f1)
  boom=$(grep Explosion sounds.txt | cut -d' ' -f1)
  [ $((boom - dropped)) -eq 30 ] || fail "explosion $((boom - dropped)) frames after the drop"
  # The audio device starts as designed either way.
  tr -d '\r' < run.log | grep -q 'BASS: Device initialized\.' || fail "device line $sound"
done

# Pause: P at frame 40, P again at frame 141. The screen (window, enemies,
# score and time) stays the same through the pause and differs from the
# running level's.
cat > pause.txt <<'KEYS'
5 down RETURN
6 up RETURN
12 down RETURN
13 up RETURN
40 down P
41 up P
141 down P
142 up P
KEYS
rm -f Quillmoor.vmu
"$drive" --keys pause.txt --frames 200 --shot 40 run40.bmp --shot 42 p42.bmp --shot 141 p141.bmp --shot 160 run160.bmp \
  -nolog || fail "pause run"
cmp -s p42.bmp p141.bmp || fail "the screen changed during the pause"
cmp -s run40.bmp p42.bmp && fail "the paused screen is not dimmed"
cmp -s p141.bmp run160.bmp && fail "the level did not go on after the pause"

# -double: a 1280 x 960 screen.
rm -f Quillmoor.vmu
"$drive" --frames 3 --shot 3 double.bmp -double -nolog || fail "-double run"
size=$(od -An -tu4 -j18 -N8 double.bmp | tr -s ' ' | sed 's/^ //')
[ "$size" = "1280 960" ] || fail "-double screen: $size"

# --help: the options, exit code 0, no log.
out=$("$game" --help) || fail "--help exit code"
for option in -nosound -volume -double -fullscreen -nopause -nolog; do
  printf '%s\n' "$out" | grep -q -- "$option" || fail "--help lacks $option"
done
[ ! -e quillmoor.log ] || fail "--help wrote a log"

# A volume out of range is reported and the game runs on.
"$drive" --frames 2 -volume 250 -mainlog vol.log || fail "-volume 250 run"
tr -d '\r' < vol.log | grep -q '^\[GameOptions, Read\] -volume needs a number from 0 to 100, not "250"; the volume stays at 100$' \
  || fail "volume warning"
echo "drive feel: ok"
