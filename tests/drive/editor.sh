#!/usr/bin/env bash
# The level editor through the real program: a small winnable level painted
# over level 1 with keys and the mouse, a stroke undone and redone, the pack
# saved as "Quillmoor.mpk" in the working directory and the level exported
# as a text map; xmap shows the saved level in that pack, the game started
# there plays it at its star, the check gives its verdict on it and on the
# same level without its player, and test play comes back to the editor.
source "$(dirname "$0")/flow-common.bash"
rm -f "$work/Quillmoor.mpk"
editor_line() { tr -d '\r' < "$1" | grep -a '^(KVLEditorUnit, TKVLEditor) ' | sed 's/^(KVLEditorUnit, TKVLEditor) //'; }
# The mouse in window pixels at the middle of grid cell (column, row).
mouse() { keys+="$frame $1 ${2:+$2 }$((16 * $3 + 16)) $((16 * $4 + 16))"$'\n'; frame=$((frame + 3)); }

# ---- paint: every cell a wall (a rectangle dragged with the mouse), a
# room of dots (a rectangle by the keys), the start and a trigon placed by
# the keys, a stroke of dots outside the room with the mouse, undone and
# redone, the star renamed, then save, export and leave.
press r; press 3                   # rectangle tool, walls
mouse move "" 1 1
mouse down MOUSELEFT 1 1
mouse move "" 12 12
mouse move "" 24 24
mouse up MOUSELEFT 24 24
press 2                            # dots
mouse move "" 2 2                  # the cursor follows the pointer
press SPACE; press RIGHT 7; press DOWN 7; press SPACE   # the room (2, 2) - (9, 9)
press d; press 7                   # pen, player start
press UP 6; press LEFT 6; press SPACE                    # at (3, 3)
press DOWN 5; press RIGHT 3; press 8; press SPACE        # a trigon at (6, 8)
press 2
mouse move "" 2 20
mouse down MOUSELEFT 2 20
mouse move "" 5 20
mouse move "" 9 20
mouse up MOUSELEFT 9 20
press z; press y                   # the stroke undone, then redone
press n
press E; press D; press I; press T; press E; press D; press RETURN   # star name "EDITED"
press s                            # save
press e                            # export the level as a text map
press ESCAPE                       # nothing unsaved: back to the title
press DOWN 4; press RETURN         # Quit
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
expect_row 1 'XXXXXXXXXXXXXXXXXXXXXXXXXX'
expect_row 3 'XX.S......XXXXXXXXXXXXXXXX'
expect_row 8 'XX....1...XXXXXXXXXXXXXXXX'
expect_row 10 'XXXXXXXXXXXXXXXXXXXXXXXXXX'
expect_row 20 'XX........XXXXXXXXXXXXXXXX'
grep -q 'EDITED' "$dir/level1.txt" || fail "xmap: the star name is not EDITED"
# The exported text map is the same level for xmap.
"$xmap" show "$work/Quillmoor-01.mapt" > "$dir/exported.txt" || fail "xmap cannot read the exported level"
[ "$(tr -d '\r' < "$dir/exported.txt" | grep -E '^ *X' | head -26)" = "$rows" ] || fail "xmap: the exported level differs from the saved one"

# ---- the game started there plays it at its star: New game, the first
# star, a few moves recorded; the replay names the level it was made on.
press RETURN                       # New game: star map 1
press RETURN                       # level 1
wait_frames 40
press ESCAPE; press ESCAPE         # star map, title
press DOWN 4; press RETURN
printf '%s' "$keys" > "$dir/play.keys"
(cd "$work" && "$drive" --keys "$dir/play.keys" --frames $((frame + 200)) -record play.replay -mainlog "$dir/play.log") ||
  fail "play: exit code $?"
check_log play "$dir/play.log"
[ "$(story_of "$dir/play.log")" = "next=-1 T2 S1 L0 S1 T2" ] || fail "play: story $(story_of "$dir/play.log")"
out=$(cd "$work" && "$drive" --replay play-01.replay -nolog)
[[ "$out" == "level 0 (EDITED): "* ]] || fail "play: the game did not play the edited level: $out"
keys=""; frame=10

# ---- the check runs on its own thread, so these runs keep real time. The
# painted level is winnable: the run is repeated with more frames until the
# verdict has come (a slow build takes longer).
press c
printf '%s' "$keys" > "$dir/check.keys"
verdict=""
for frames in 600 2400 7200; do
  (cd "$work" && "$drive" --realtime --keys "$dir/check.keys" --frames "$frames" -editor 1 -mainlog "$dir/check.log") ||
    fail "check: exit code $?"
  check_log check "$dir/check.log"
  verdict=$(editor_line "$dir/check.log" | grep '^Check of level 1: ' || true)
  [ -n "$verdict" ] && break
done
[[ "$verdict" =~ ^Check\ of\ level\ 1:\ winnable\ in\ [0-9]+\ ticks\ with\ [0-9]+\ bombs?,\ tolerance\ [0-9]+\ %$ ]] ||
  fail "check: no verdict for the winnable level: $verdict"
keys=""; frame=10

# Without its player the level breaks a rule (told at once); test play
# comes back to the editor; leaving with unsaved changes asks first.
mouse move "" 3 3
press 1; press SPACE               # the start erased
press c
wait_frames 60
press v                            # level 1 as the archive has it
press t                            # test play
wait_frames 60
press ESCAPE                       # the runner left: back in the editor
wait_frames 20
press ESCAPE                       # unsaved changes: asks
press l                            # leave without saving
press DOWN 4; press RETURN         # Quit
printf '%s' "$keys" > "$dir/rules.keys"
(cd "$work" && "$drive" --realtime --keys "$dir/rules.keys" --frames $((frame + 200)) -editor 1 -mainlog "$dir/rules.log") ||
  fail "rules: exit code $?"
check_log rules "$dir/rules.log"
editor_line "$dir/rules.log" > "$dir/rules.txt"
grep -qxF 'Check of level 1: Rule broken: 0 player starts "S", exactly one needed' "$dir/rules.txt" ||
  fail "rules: no broken rule for the level without a player: $(cat "$dir/rules.txt")"
grep -qx 'Test play of level 1' "$dir/rules.txt" || fail "rules: no test play"
grep -qx 'Back in the editor on level 1' "$dir/rules.txt" || fail "rules: test play did not come back to the editor"
# Leaving the editor opens the title.
[[ "$(story_of "$dir/rules.log")" == *" T2" ]] || fail "rules: the editor did not lead to the title"
# Nothing saved on leaving: the pack is the painted one still.
"$xmap" show "$work/Quillmoor.mpk" --index 0 | grep -q 'EDITED' || fail "rules: the pack changed on leaving without saving"
echo "editor: painted, saved, shown, played, checked and test-played"
