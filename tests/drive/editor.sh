#!/usr/bin/env bash
# The level editor through the real program: a small winnable level painted
# over level 1 with keys and the mouse, a stroke undone and redone, the
# pack saved as "Quillmoor.mpk" in the working directory; xmap shows the
# saved level in that pack, the game started there plays it at its star,
# the check gives its verdict on it and on the same level without its
# player, and test play comes back to the editor.
source "$(dirname "$0")/flow-common.bash"
rm -f "$work/Quillmoor.mpk"
editor_line() { tr -d '\r' < "$1" | grep -a '^(KVLEditorUnit, TKVLEditor) ' | sed 's/^(KVLEditorUnit, TKVLEditor) //'; }
# The mouse in window pixels at the middle of grid cell (column, row).
mouse() { keys+="$frame $1 ${2:+$2 }$((16 * $3 + 16)) $((16 * $4 + 16))"$'\n'; frame=$((frame + 3)); }

# ---- paint: the whole inside dots (a rectangle dragged with the mouse),
# the start and a trigon placed with the keys, a wall stroke of the mouse
# undone and redone, the star renamed, then save and leave.
press r; press 2                   # rectangle tool, dots
mouse move "" 1 1
mouse down MOUSELEFT 1 1
mouse move "" 12 12
mouse move "" 24 24
mouse up MOUSELEFT 24 24
mouse move "" 3 3                  # the cursor follows the pointer
press d; press 7; press SPACE      # pen, player start at (3, 3)
press DOWN 9; press RIGHT 3
press 8; press SPACE               # a trigon at (6, 12)
press 3                            # walls
mouse move "" 2 20
mouse down MOUSELEFT 2 20
mouse move "" 5 20
mouse move "" 9 20
mouse up MOUSELEFT 9 20
press z; press y                   # the stroke undone, then redone
press n
press E; press D; press I; press T; press E; press D; press RETURN   # star name "EDITED"
press s                            # save
press ESCAPE                       # nothing unsaved: back to the title
press DOWN 3; press RETURN         # Quit
printf '%s' "$keys" > "$dir/paint.keys"
(cd "$work" && "$drive" --keys "$dir/paint.keys" --frames $((frame + 200)) -editor 1 -mainlog "$dir/paint.log") ||
  fail "paint: exit code $?"
# (The levels come from the game data here: there is no loose pack yet.)
if tr -d '\r' < "$dir/paint.log" | grep -aq '^[{[]'; then
  fail "paint: errors or warnings: $(tr -d '\r' < "$dir/paint.log" | grep -a '^[{[]' | head -3)"
fi
editor_line "$dir/paint.log" | grep -qx 'Saved Quillmoor.mpk, changed: 1' || fail "paint: not saved: $(editor_line "$dir/paint.log")"
[ -f "$work/Quillmoor.mpk" ] || fail "paint: no Quillmoor.mpk in the working directory"
[ ! -e "$work/Quillmoor.mpk.new" ] || fail "paint: the new pack was left beside the old"
keys=""; frame=10

# ---- xmap shows the saved level: 30 maps, level 1 as painted.
"$xmap" show "$work/Quillmoor.mpk" > "$dir/list.txt" || fail "xmap cannot read the saved pack"
grep -q '30' "$dir/list.txt" || fail "xmap: not 30 maps: $(head -3 "$dir/list.txt")"
"$xmap" show "$work/Quillmoor.mpk" --index 0 > "$dir/level1.txt" || fail "xmap cannot show level 1"
rows=$(tr -d '\r' < "$dir/level1.txt" | grep -E '^ *X' | head -26)
expect_row() { sed -n "$(($1 + 1))p" <<<"$rows" | grep -q "$2" || fail "xmap: row $1 is not $2: $(sed -n "$(($1 + 1))p" <<<"$rows")"; }
expect_row 0 'XXXXXXXXXXXXXXXXXXXXXXXXXX'
expect_row 1 'X........................X'
expect_row 3 'X..S.....................X'
expect_row 12 'X.....1..................X'
expect_row 20 'X.XXXXXXXX...............X'
grep -q 'EDITED' "$dir/level1.txt" || fail "xmap: the star name is not EDITED"

# ---- the game started there plays it at its star: New game, the first
# star, a few moves recorded; the replay names the level it was made on.
press RETURN                       # New game: star map 1
press RETURN                       # level 1
wait_frames 40
press ESCAPE; press ESCAPE         # star map, title
press DOWN 3; press RETURN
printf '%s' "$keys" > "$dir/play.keys"
(cd "$work" && "$drive" --keys "$dir/play.keys" --frames $((frame + 200)) -record play.replay -mainlog "$dir/play.log") ||
  fail "play: exit code $?"
check_log play "$dir/play.log"
[ "$(story_of "$dir/play.log")" = "next=-1 T2 S1 L0 S1 T2" ] || fail "play: story $(story_of "$dir/play.log")"
out=$(cd "$work" && "$drive" --replay play-01.replay -nolog)
[[ "$out" == "level 0 (EDITED): "* ]] || fail "play: the game did not play the edited level: $out"
keys=""; frame=10

# ---- the check (on its own thread, so in real time): the painted level
# is winnable; without its player it breaks a rule. Then test play, which
# comes back to the editor; leaving with unsaved changes asks first.
press c
wait_frames 400                    # the verdict comes meanwhile
mouse move "" 3 3
press 1; press SPACE               # the start erased
press c
wait_frames 100
press v                            # level 1 as the archive has it
press t                            # test play
wait_frames 60
press ESCAPE                       # the runner left: back in the editor
wait_frames 20
press ESCAPE                       # unsaved changes: asks
press l                            # leave without saving
press DOWN 3; press RETURN         # Quit
printf '%s' "$keys" > "$dir/check.keys"
(cd "$work" && "$drive" --realtime --keys "$dir/check.keys" --frames $((frame + 200)) -editor 1 -mainlog "$dir/check.log") ||
  fail "check: exit code $?"
check_log check "$dir/check.log"
editor_line "$dir/check.log" > "$dir/check.txt"
grep -qE '^Check of level 1: winnable in [0-9]+ ticks with [0-9]+ bombs?, tolerance [0-9]+ %$' "$dir/check.txt" ||
  fail "check: no verdict for the winnable level: $(cat "$dir/check.txt")"
grep -qxF 'Check of level 1: Rule broken: 0 player starts "S", exactly one needed' "$dir/check.txt" ||
  fail "check: no broken rule for the level without a player: $(cat "$dir/check.txt")"
grep -qx 'Test play of level 1' "$dir/check.txt" || fail "check: no test play"
grep -qx 'Back in the editor on level 1' "$dir/check.txt" || fail "check: test play did not come back to the editor"
# Leaving the editor opens the title.
[[ "$(story_of "$dir/check.log")" == *" T2" ]] || fail "check: the editor did not lead to the title"
# Nothing saved on leaving: the pack is the painted one still.
"$xmap" show "$work/Quillmoor.mpk" --index 0 | grep -q 'EDITED' || fail "check: the pack changed on leaving without saving"
echo "editor: painted, saved, shown, played, checked and test-played"
