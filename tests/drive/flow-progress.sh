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
press DOWN 3; press RETURN   # Quit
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
press DOWN 3; press RETURN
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
press DOWN 2; press RETURN
run start-over "next=1 T1 S1 L1 S1 T1 S1 T2"

# The next run reads no progress; Instructions shows its screen and any
# key brings the title back; Escape on the title ends the game.
press DOWN; press RETURN  # Instructions
press A
press ESCAPE
run instructions "next=-1 T2 I T2"
echo "drive flow-progress: ok"
