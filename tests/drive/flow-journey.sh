#!/usr/bin/env bash
# All 30 levels in one run, each won after its first frame: the galaxy map
# hands over to the solar map after level 16, the link entries of both maps
# switch between them, replaying a level never lowers the progress, and
# completing level 29 stores 30 and shows the ending, after which the solar
# map opens on the last level.
source "$(dirname "$0")/flow-common.bash"
make_pack all ""

expected="next=-1 T2 S1"
press RETURN                          # New game: star map 1 on entry 0
for level in $(seq 0 16); do
  win RETURN                          # the selected level, won at once
  [ $level -lt 16 ] && expected+=" L$level S1"
done
expected+=" L16 S2"                   # won level 16 opens star map 2
press RIGHT; press RETURN             # its link entry (272): star map 1 on 16
win RETURN                            # level 16 again: back on star map 2
expected+=" S1 L16 S2"
press RIGHT; press RETURN             # 272 again
press LEFT; press RETURN              # star map 1's link entry (273): star map 2 on 17
expected+=" S1 S2"
for level in $(seq 17 29); do
  win RETURN
  [ $level -lt 29 ] && expected+=" L$level S2"
done
expected+=" L29 E S2"                 # the ending, then star map 2
press ESCAPE                          # any key ends the ending
win RETURN                            # the star selected is the last: level 29 again
expected+=" L29 E S2"
press ESCAPE
press ESCAPE                          # title
press DOWN 5; press RETURN            # Quit
run journey "$expected T1"

# The next run reads 30; star map 2 brings it back to level 17, whose replay
# keeps 30 and opens the map on level 18. Star map 1 keeps the level
# reached within its entries: its link entry is the last one to reach.
press RETURN                          # Continue
win RETURN; win RETURN                # levels 17 and 18
press RIGHT 3; press RETURN           # from level 19 to the link entry: star map 1 on 16
press LEFT 2; press RETURN            # one step left is the link entry
press ESCAPE
press ESCAPE                          # Escape on the title ends the game
run replay "next=30 T1 S2 L17 S2 L18 S2 S1 S2 T1"
press ESCAPE
run after-replay "next=30 T1"
echo "drive flow-journey: ok"
