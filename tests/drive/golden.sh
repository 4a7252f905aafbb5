#!/usr/bin/env bash
# What the player sees, pixel for pixel: the screens of scripted runs of the
# real program (title, instructions, both star maps at start and while they
# scroll, levels at several frames with keys held, a bomb, the pause, the
# controls screen, the doubled window) compared with the screenshots kept in tests/drive/golden/.
# A change that must not alter the picture proves it here.
#
# QM_GOLDEN_UPDATE=1 writes the screenshots of this build as the new golden
# ones instead of comparing (only for a change meant to alter the picture).
source "$(dirname "$0")/flow-common.bash"
golden="$(cd "$(dirname "$0")" && pwd)/golden"
shots="$dir/shots"
mkdir -p "$shots"

# shoot NAME FRAME...: the frames of the next run saved as NAME-FRAME.bmp.
shot_args=()
shoot() {
  local name="$1" f
  shift
  for f in "$@"; do shot_args+=(--shot "$f" "$shots/$name-$f.bmp"); done
}

# play NAME LAST [OPTIONS...]: runs the key script built so far in $work
# until frame LAST, then resets the script and the shots.
play() {
  local name="$1" last="$2"
  shift 2
  printf '%s' "$keys" > "$dir/$name.keys"
  (cd "$work" && "$drive" --keys "$dir/$name.keys" --frames "$last" "${shot_args[@]}" -mainlog "$dir/$name.log" "$@") ||
    fail "$name: exit code $?"
  keys=""
  frame=10
  shot_args=()
}

# ---- a new player: the short title, the instructions, star map 1 on the
# first level, the first level with keys held, a bomb and the pause.
rm -f "$work/Quillmoor.vmu"
shoot title 3 14
at 10 down DOWN; at 11 up DOWN                 # Instructions
at 20 down RETURN; at 21 up RETURN
shoot instructions 30
at 40 down SPACE; at 41 up SPACE               # back to the title
shoot title-again 50
at 60 down RETURN; at 61 up RETURN             # New game: star map 1
shoot galaxy-start 62 70
at 80 down RETURN; at 81 up RETURN             # the first level
shoot level1 82 91 120
at 130 down RIGHT; at 171 up RIGHT              # walk right for four ticks
shoot level1-walk 135 150 172
at 180 down DOWN; at 191 up DOWN
at 200 down SPACE; at 211 up SPACE             # a bomb
shoot level1-bomb 205 212 240 262
at 270 down P; at 271 up P                     # pause
shoot level1-paused 280
at 290 down P; at 291 up P
shoot level1-resumed 292 300
at 310 down ESCAPE; at 311 up ESCAPE           # back to star map 1
shoot galaxy-back 320
play newcomer 330

# ---- the controls screen: the bomb moved to X and saved; the instructions
# then name X. The keys file is removed after the run.
rm -f "$work/Quillmoor.vmu" "$work/Quillmoor.keys"
at 10 down DOWN; at 11 up DOWN
at 14 down DOWN; at 15 up DOWN
at 20 down RETURN; at 21 up RETURN             # Controls
shoot controls 30
for f in 40 44 48 52; do at $f down DOWN; at $((f + 1)) up DOWN; done
at 60 down RETURN; at 61 up RETURN             # bomb: waits for a key
shoot controls-wait 65
at 70 down X; at 71 up X
shoot controls-bound 75
for f in 80 84 88 92; do at $f down DOWN; at $((f + 1)) up DOWN; done
at 100 down RETURN; at 101 up RETURN           # Save and back
at 110 down DOWN; at 111 up DOWN
at 120 down RETURN; at 121 up RETURN           # Instructions
shoot instructions-keys 130
play controls 140
grep -q '^bomb=X' "$work/Quillmoor.keys" || fail "controls: the bomb's key was not saved"
rm -f "$work/Quillmoor.keys"

# ---- progress: eight levels won on a pack whose levels are won at once,
# then the real levels again: star map 1 scrolled toward its early stars.
make_pack all ""
press RETURN                                   # New game
for i in $(seq 8); do win RETURN; done          # levels 1-8 won at once
press ESCAPE                                   # title
press DOWN 5; press RETURN                     # Quit
play progress8 $((frame + 20))
rm -f "$work/Quillmoor.mpk"
shoot galaxy-progress 12 20
at 10 down RETURN; at 11 up RETURN             # Continue: star map 1 on level 9
at 30 down RIGHT; at 31 up RIGHT
at 36 down RIGHT; at 37 up RIGHT
at 42 down RIGHT; at 43 up RIGHT               # three stars back
shoot galaxy-scroll 32 38 45 52 70
at 80 down RETURN; at 81 up RETURN             # level 6
shoot level6 82 110
at 120 down LEFT; at 141 up LEFT
shoot level6-walk 150 200
play galaxy 210

# ---- the solar system: twenty levels won, then star map 2 scrolled and a
# solar level.
make_pack all ""
press RETURN                                   # Continue on the easy pack
for i in $(seq 12); do win RETURN; done         # levels 9-17, then 18-20 on star map 2
press ESCAPE
press DOWN 5; press RETURN
play progress20 $((frame + 20))
rm -f "$work/Quillmoor.mpk"
shoot solar-start 12 30
at 10 down RETURN; at 11 up RETURN             # Continue: star map 2 on level 21
at 40 down RIGHT; at 41 up RIGHT
at 50 down RIGHT; at 51 up RIGHT               # level 19
shoot solar-scroll 42 47 55 90
at 100 down RETURN; at 101 up RETURN
shoot level19 102 130
at 140 down UP; at 171 up UP
shoot level19-walk 180
play solar 190

# ---- the doubled window: the title, star map 1 and a level.
shoot double-title 5
at 10 down RETURN; at 11 up RETURN             # Continue
shoot double-galaxy 20
at 30 down RETURN; at 31 up RETURN             # level 21
shoot double-level 60
play double 70 -double

# ---- compare (or keep as the golden screenshots)
count=$(ls "$shots" | wc -l)
[ "$count" -ge 40 ] || fail "only $count screenshots were taken"
if [ "${QM_GOLDEN_UPDATE:-}" = 1 ]; then
  rm -rf "$golden"
  mkdir -p "$golden"
  for f in "$shots"/*.bmp; do gzip -9n < "$f" > "$golden/$(basename "$f").gz"; done
  echo "drive golden: $count screenshots kept in $golden"
  exit 0
fi
[ -d "$golden" ] || fail "no golden screenshots in $golden"
for g in "$golden"/*.bmp.gz; do
  name=$(basename "$g" .gz)
  [ -f "$shots/$name" ] || fail "$name was not taken"
  if ! gunzip -c "$g" | cmp -s - "$shots/$name"; then
    mkdir -p "${TMPDIR:-/tmp}/golden-failed" && cp "$shots/$name" "${TMPDIR:-/tmp}/golden-failed/"
    fail "$name differs from its golden screenshot (this build's copy is in ${TMPDIR:-/tmp}/golden-failed/)"
  fi
done
[ "$count" -eq "$(ls "$golden" | wc -l)" ] || fail "$count screenshots taken, $(ls "$golden" | wc -l) kept"
trap - EXIT
rm -rf "$dir"
echo "drive golden: $count screenshots as kept"
