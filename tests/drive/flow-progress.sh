#!/usr/bin/env bash
# The whole game through its menus, with the progress surviving restarts:
# a fresh start, a won level, Escape on a level, Continue, New game with No
# and with Yes, the instructions and back.
source "$(dirname "$0")/flow-common.bash"
# Level 0 is won at once; level 1 can only be left with Escape.
make_pack "0" "1"

# Fresh directory: the short title; New game opens star map 1 on entry 0
# (Return plays level 0), the won level opens the star map on level 1,
# Escape leads to the title, now the full one, whose Quit ends the game.
press RETURN            # New game
win RETURN              # level 0, won
press ESCAPE            # star map -> title
press DOWN 5; press RETURN   # Quit
run fresh "next=-1 T2 S1 L0 S1 T1"
[ -s "$work/Quillmoor.vmu" ] || fail "no progress file after a won level"

# Restart: Continue opens the star map on level 1. Escape on the level
# reopens the star map on the same level and keeps the progress.
press RETURN            # Continue
press RETURN            # level 1
press ESCAPE            # leave the level
press RETURN            # level 1 again
press ESCAPE
press ESCAPE            # title
press DOWN 5; press RETURN
run continue "next=1 T1 S1 L1 S1 L1 S1 T1"

# New game, then No: play goes on from the stored progress. New game, then
# Yes: the progress is erased, star map 1 opens on entry 0 and the title
# that follows is the short one.
press DOWN; press RETURN  # New game: the sub-menu with No selected
press RETURN              # No
press RETURN              # level 1
press ESCAPE; press ESCAPE
press DOWN; press RETURN; press DOWN; press RETURN   # New game, Yes
press ESCAPE              # star map -> title
press DOWN 4; press RETURN
run start-over "next=1 T1 S1 L1 S1 T1 S1 T2"

# The next run reads no progress; Instructions shows its screen and any
# key brings the title back; Escape on the title ends the game.
press DOWN; press RETURN  # Instructions
press A
press ESCAPE
run instructions "next=-1 T2 I T2"
# A progress file that cannot be written (a directory stands in its
# place): the won level is not saved, the log says so, and the star map
# after it tells the player on a dark red band at the foot of the sky.
# pixel BMP X Y: the colour of a pixel of a bottom-up BMP as "r g b".
pixel() {
  local start width height bpp
  read -r start < <(od -An -tu4 -j10 -N4 "$1")
  read -r width height < <(od -An -tu4 -j18 -N8 "$1")
  read -r bpp < <(od -An -tu2 -j28 -N2 "$1")
  local row=$(((width * bpp / 8 + 3) / 4 * 4))
  od -An -tu1 -j$((start + (height - 1 - $3) * row + $2 * bpp / 8)) -N3 "$1" | awk '{ print $3, $2, $1 }'
}
rm -f "$work/Quillmoor.vmu"
mkdir "$work/Quillmoor.vmu"
press RETURN              # New game
win RETURN                # level 0, won: after its panel the star map on level 1
printf '%s' "$keys" > "$dir/unsaved.keys"
(cd "$work" && "$drive" --keys "$dir/unsaved.keys" --frames "$frame" --shot $((frame - 2)) "$dir/unsaved.bmp" \
  --shot 18 "$dir/before.bmp" -mainlog "$dir/unsaved.log") || fail "unsaved: exit code $?"
tr -d '\r' < "$dir/unsaved.log" | grep -qxF '[KVLVMUUnit, TVMU.SetLevel] Progress not saved: Quillmoor.vmu is not mounted' ||
  fail "unsaved: no warning in the log"
[ "$(pixel "$dir/unsaved.bmp" 2 440)" = "96 16 16" ] || fail "unsaved: no band on the star map: $(pixel "$dir/unsaved.bmp" 2 440)"
[ "$(pixel "$dir/before.bmp" 2 440)" != "96 16 16" ] || fail "unsaved: a band before any save"
echo "drive flow-progress: ok"
