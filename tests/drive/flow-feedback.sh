#!/usr/bin/env bash
# What the player is told around the rules, in whole runs: a player crushed
# by a rock sees that he is lost and Return plays the same level again (the
# map served anew, the progress untouched); walking onto the last trigon
# says the level can no longer be won; Space held from before a win until
# long after starts nothing on the star map; a tap between two ticks moves
# the player one cell; a won level stores the progress at once, before its
# panel ends.
source "$(dirname "$0")/flow-common.bash"
make_pack "" ""
lost_line='(KVLPlay1MapUnit, TPlay1Map.Step) The player is lost: Return tries the level again, Escape leaves it'
stuck_line='(KVLPlay1MapUnit, TPlay1Map.Step) The level can no longer be won: the panel counts more trigons or circsaws than are left'

# A rock falls at the first tick and crushes the player at the second; a
# walled-in trigon keeps the level going.
set_level 0 "XXXXXXXXXX" "X...@....X" "X... ....X" "X...S....X" "X........X" "XXXXXXX1XX"
press RETURN                # New game
press RETURN                # level 0
wait_frames 60              # crushed, the explosion burns out
press RETURN                # try again: the same level at once
wait_frames 60
press ESCAPE                # star map
press ESCAPE                # title
press DOWN 4; press RETURN  # Quit
run lost "next=-1 T2 S1 L0 L0 S1 T2"
[ "$(count_lines "$dir/lost.log" "$lost_line")" -eq 2 ] || fail "lost: the loss was not told once per try"
press ESCAPE
run after-lost "next=-1 T2"  # the progress is as it was

# The player walks onto the only trigon: it is taken uncounted.
set_level 0 "XXXXXXXXXX" "X........X" "X.S1.....X" "X........X" "XXXXXXXXXX"
press RETURN; press RETURN
at $((frame - 8)) down RIGHT
at $((frame + 5)) up RIGHT
wait_frames 30
press RETURN                # try again
press ESCAPE; press ESCAPE
press DOWN 4; press RETURN
run stuck "next=-1 T2 S1 L0 L0 S1 T2"
[ "$(count_lines "$dir/stuck.log" "$stuck_line")" -eq 1 ] || fail "stuck: not told that the level can no longer be won"

# The trigon walks into an explosion at the first tick: won. Space goes
# down on the level before that and stays down long after the star map
# has opened again; it starts no level there.
set_level 0 "XXXXXXXXXX" "X1% .....X" "XXXXXXXXXX" "X.....S..X" "XXXXXXXXXX"
press RETURN; press RETURN
at $((frame - 7)) down SPACE
wait_frames 300
at $frame up SPACE
wait_frames 10
press ESCAPE                # star map -> title
press DOWN 5; press RETURN  # Quit (the full title: there is progress now)
run held-space "next=-1 T2 S1 L0 S1 T1"
rm -f "$work/Quillmoor.vmu"

# A tap of two frames between two ticks moves the player one cell: the
# recorded replay holds Right for exactly one tick.
set_level 0 "XXXXXXXXXX" "X........X" "X.S......X" "X........X" "XXXXXXX1XX"
press RETURN; press RETURN
at $((frame - 7)) down RIGHT
at $((frame - 5)) up RIGHT
wait_frames 40
press ESCAPE; press ESCAPE
press DOWN 4; press RETURN
(cd "$work" && "$drive" --keys <(printf '%s' "$keys") --frames $((frame + 100)) -record tap.replay -nolog) ||
  fail "tap: exit code $?"
keys=""
frame=10
[ -f "$work/tap-01.replay" ] || fail "tap: no replay recorded"
rights=$(awk '$2 ~ /R/ { n += $1 } END { print n + 0 }' "$work/tap-01.replay")
[ "$rights" -eq 1 ] || fail "tap: Right held for $rights ticks, expected 1"
rm -f "$work/tap-01.replay"

# Level 0 won at its first frame: the run ends while its panel still shows,
# and the next run continues from level 1.
make_pack "0" ""
press RETURN; press RETURN
(cd "$work" && "$drive" --keys <(printf '%s' "$keys") --frames $((frame + 20)) -nolog) || fail "won: exit code $?"
keys=""
frame=10
press ESCAPE
run won-at-once "next=1 T1"
echo "drive flow-feedback: ok"
