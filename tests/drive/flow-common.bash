# Shared helpers of the game-flow scripts (sourced, not a test of its own).
#
# Every script runs the real program through qmdrive in a fresh temporary
# directory (the progress file "Quillmoor.vmu" lives in the working
# directory) with a loose "Quillmoor.mpk" made from the game's own maps, so
# that chosen levels are won after one frame or can only be left with
# Escape. What happened is read back from the log as a story of tokens:
#   next=N  the progress read at start ("Next level: N")
#   T1, T2  the title with the full menu (Menu1) or the short one (Menu2)
#   I       the instructions screen
#   S1, S2  star map 1 (galaxy) or star map 2 (solar system)
#   E       the ending (after the last level is won)
#   Ln      level n played
set -u
drive="$1"
xmap="${3:-}"
mad4="${4:-}"
gamedata="${5:-}"
if [ -z "$xmap" ] || [ -z "$mad4" ] || [ ! -f "$gamedata" ]; then
  echo "SKIP: needs the xmap and mad4 tools and the game data"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
work="$dir/run"
mkdir "$work"
fail() { echo "FAIL: $*"; exit 1; }

# make_pack EASY STUCK: writes $work/Quillmoor.mpk from the game's pack.
# Levels listed in EASY (space-separated numbers, or "all") lose their
# trigons and circsaws, so they are won after their first frame; levels in
# STUCK get a grid where the player and a trigon are each walled in, so
# Escape is the only way out. Every map keeps its name and its "MapX",
# "MapY" and "Time" lines.
make_pack() {
  local easy="$1" stuck="$2" maps="$dir/maps" out="$dir/pack"
  rm -rf "$maps" "$out"
  mkdir -p "$out"
  "$mad4" cat "$gamedata" Quillmoor.mpk > "$dir/game.mpk" || fail "cannot read the game's map pack"
  "$xmap" unpack "$dir/game.mpk" "$maps" > /dev/null || fail "cannot unpack the game's map pack"
  local f n level
  for f in "$maps"/*.map; do
    n=$(basename "$f" .map)
    level=$((10#$n - 1))
    if [ "$easy" = all ] || [[ " $easy " == *" $level "* ]]; then
      sed '/^MP/ s/[12]/./g' "$f" > "$out/$n.map"
    elif [[ " $stuck " == *" $level "* ]]; then
      awk '/^MP/ {
             r++; row = "X........................X"
             if (r == 1 || r == 26) row = "XXXXXXXXXXXXXXXXXXXXXXXXXX"
             else if (r == 3 || r == 5) row = "X.XXX.............XXX....X"
             else if (r == 4) row = "X.XSX.............X1X....X"
             print "MP" row "\r"; next }
           { print }' "$f" > "$out/$n.map"
    else
      cp "$f" "$out/$n.map"
    fi
  done
  "$xmap" pack "$work/Quillmoor.mpk" "$out"/*.map > /dev/null || fail "cannot pack the test maps"
}

# set_level N ROW...: after make_pack, level N gets a grid of these rows
# (each padded to 26 cells with "X" walls, missing rows all walls); the pack
# is written again.
set_level() {
  local n="$1" file
  shift
  file="$dir/pack/$(printf '%02d' $((n + 1))).map"
  [ -f "$file" ] || fail "no map for level $n"
  printf '%s\n' "$@" | awk -v f="$file" '
    { rows[NR] = substr($0 "XXXXXXXXXXXXXXXXXXXXXXXXXX", 1, 26) }
    END {
      while ((getline line < f) > 0) {
        if (line ~ /^MP/) { r++; print "MP" (r in rows ? rows[r] : "XXXXXXXXXXXXXXXXXXXXXXXXXX") "\r" }
        else print line
      }
    }' > "$file.new" && mv "$file.new" "$file"
  "$xmap" pack "$work/Quillmoor.mpk" "$dir/pack"/*.map > /dev/null || fail "cannot pack the test maps"
}

# Key script: "press KEY [COUNT]" holds KEY down for one frame, then leaves
# the game GAP frames before the next action.
GAP=10
frame=10
keys=""
press() {
  local i
  for ((i = 0; i < ${2:-1}; i++)); do
    keys+="$frame down $1"$'\n'"$((frame + 1)) up $1"$'\n'
    frame=$((frame + GAP))
  done
}

# at FRAME down|up KEY: one key event at an exact frame (the script's frame
# counter is not moved).
at() { keys+="$1 $2 $3"$'\n'; }
# wait N: the next action N frames later.
wait_frames() { frame=$((frame + $1)); }

# win KEY: presses KEY to start a level that is won at once; its "Level
# complete" panel ends by itself (COMPLETE frames) before the next action.
COMPLETE=90
win() {
  press "$1"
  frame=$((frame + COMPLETE))
}

# The start-up lines every run must log, in this order.
uses_expected='Logger, version 1.13a
QVToolbox, version 3.36
Code1732Unit, version 1.04
MAD4LowLevelUnit, version 1.10a
MyZStreamUnit, version 1.02
RLEUnit, version 1.25a
HuffmanUnit, version 1.03a
CodingUnit, version 1.07a
CompressorUnit, version 1.21a
MAD4MidLevelUnit, version 1.10a
MAD4HighLevelUnit, version 1.05
StackUnit, version 1.02
Lists, version 3.10
QVStream, version 2.03
FastPaletteUnit, version 1.03
RawPictureReaderFASTUnit, version 1.01a
RawPictureUnit, version 1.26b
ImageUnit, version 1.1.0
QV_SDL, version 1.1.5
QVINIFile, version 2.12
QVFonts, version 2.36
SetupCommandUnit, version 1.06
VisualComponentUnit, version 1.06
vcc_Menu, version 2.11
TileMapUnit, version 1.04
XMapUnit, version 1.89
SpriteUnit, version 3.15a
MaskUnit, version 1.00
ImageCollectionUnit, version 2.09b
NormalFontUnit, version 1.05
SpriteEngine, version 1.08
RiffReaderUnit, version 2.02
SPackUnit, version 1.00
XMapChainUnit, version 1.04
XMapPackUnit, version 3.09
ISBInterpreterUnit, version 1.03b'

# The story of a log (see the top of this file).
story_of() {
  tr -d '\r' < "$1" | awk '
    function flush() { if (title) { printf "%s ", (items == 6 ? "T1" : items == 5 ? "T2" : "T?" items); title = 0 } }
    /^< Trace > Next level: / { printf "next=%s ", $NF }
    /OpenStream\(.qvlogol\.tga.\)/ { flush(); title = 1; items = -1; next }
    title && /TMenu\.FillItems> Parent=-1$/ && items < 0 { items = 0; next }
    title && items >= 0 && /TMenu\.FillItems> Item added: / { items++; next }
    title && items > 0 { flush() }
    /Every level won: the ending/ { printf "E "; ending = 1 }
    /OpenStream\(.starmap\.isb.\)/ { printf "S1 "; skip = 17; last = "S" }
    /OpenStream\(.solmap\.isb.\)/ { skip = 13; if (ending) { ending = 0; next } printf "S2 "; last = "S" }
    /TXMapPack\.GetMap\) GetMap serves map having name / {
      if (skip > 0) { skip--; next }
      name = $NF; gsub(/[".]/, "", name); printf "L%d ", name - 1; last = "L"; next }
    /OpenStream\(.explosion\.tga.\)/ { if (last != "L") printf "I "; last = "I" }
    END { flush(); print "" }' | sed 's/ $//'
}

# run NAME EXPECTED: runs the game in $work with the key script built so
# far (which must end the game through its menu) and checks the story of
# its log against EXPECTED, then resets the key script.
run() {
  local name="$1" expected="$2" log="$dir/$1.log" late=$((frame + 100))
  printf '%s' "$keys" > "$dir/$name.keys"
  # The shot after the last key must never be taken: the game has ended.
  (cd "$work" && "$drive" --keys "$dir/$name.keys" --frames $((late + 100)) --shot "$late" "$dir/$name-late.bmp" \
     -mainlog "$log")
  local rc=$?
  [ $rc -eq 0 ] || fail "$name: exit code $rc"
  [ ! -e "$dir/$name-late.bmp" ] || fail "$name: the game did not end through its menu"
  check_log "$name" "$log"
  local story
  story=$(story_of "$log")
  [ "$story" = "$expected" ] || fail "$name: story \"$story\", expected \"$expected\""
  # The menu fonts are loaded before every title; the game fonts and a new
  # map pack before every play (a title answered by a star map).
  local titles plays
  titles=$(printf '%s\n' $story | grep -c '^T')
  plays=$(printf '%s\n' $story | grep -A1 '^T' | grep -c '^S')
  [ "$(count_lines "$log" '(QVFonts, LoadFont) Red')" -eq "$titles" ] || fail "$name: menu fonts not loaded once per title"
  [ "$(count_lines "$log" '(QVFonts, LoadFont) Metro')" -eq "$plays" ] || fail "$name: game fonts not loaded once per play"
  [ "$(count_lines "$log" '(XMapPackUnit, TXMapPack.Load) 30 maps loaded.')" -eq "$plays" ] ||
    fail "$name: map pack not loaded once per play"
  keys=""
  frame=10
}

count_lines() { tr -d '\r' < "$1" | grep -acxF "$2"; }

# Every run: the units' start-up lines in their order, no error lines, no
# warnings unless allow_warnings is 1, and the loose map pack served from
# the working directory.
allow_warnings=0
check_log() {
  local name="$1" log="$2"
  local uses
  uses=$(tr -d '\r' < "$log" | sed -n 's/^(uses) //p')
  [ "$uses" = "$uses_expected" ] || fail "$name: start-up lines differ: $(diff <(printf '%s\n' "$uses_expected") <(printf '%s\n' "$uses") | head -5)"
  if tr -d '\r' < "$log" | grep -aq '^{'; then
    fail "$name: error lines: $(tr -d '\r' < "$log" | grep -a '^{' | head -3)"
  fi
  if [ "$allow_warnings" != 1 ] && tr -d '\r' < "$log" | grep -aq '^\['; then
    fail "$name: warnings: $(tr -d '\r' < "$log" | grep -a '^\[' | head -3)"
  fi
  if tr -d '\r' < "$log" | grep -aq "OpenStream('Quillmoor.mpk')"; then
    tr -d '\r' < "$log" | grep -aq 'Check in MAD4 (Quillmoor.mpk)' && fail "$name: the map pack came from the game data"
  fi
  return 0
}
