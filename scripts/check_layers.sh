#!/usr/bin/env bash
# The layering check: the rules of docs/ARCHITECTURE.md over the #include
# lines of src/ and tools/ and the library links of the CMake files.
#   bash scripts/check_layers.sh [SOURCE_DIR]
# Prints one line per broken rule (file:line: what and why) and exits 1 when
# there is any, 0 when the tree keeps every rule.
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2

# What each folder of src/ may include besides itself. The layers, bottom up:
# core, compression, storage, config, maps | pictures, graphics, platform, game, ui,
# starmap, units, app, main. Nothing includes upwards.
declare -A may
may[core]=""
may[compression]="core"
may[storage]="core compression"
may[config]="core compression storage"
may[maps]="core compression storage config"
may[pictures]="core compression storage config"
may[graphics]="core compression storage config pictures"
may[platform]="core compression storage config pictures graphics"
may[game]="core compression storage config maps pictures graphics platform"
may[ui]="core compression storage config maps pictures graphics platform game"
may[starmap]="core compression storage config maps pictures graphics platform ui"
may[units]="core compression storage config maps pictures graphics platform game ui starmap"
may[app]="core compression storage config maps pictures graphics platform game ui starmap units"
may[main]="core compression storage config maps pictures graphics platform game ui starmap units app"

# Why a folder may not include another (the first matching reason is named).
why() {
  local from=$1 to=$2
  case "$from:$to" in
    graphics:platform) echo "graphics never includes platform: it draws on ImageTarget" ;;
    maps:graphics|maps:platform|storage:graphics|storage:platform|compression:graphics|compression:platform|config:graphics|config:platform)
      echo "maps, storage, compression and config never include graphics or platform" ;;
    pictures:graphics|pictures:platform) echo "pictures know nothing of surfaces: graphics includes pictures, never the reverse" ;;
    starmap:game) echo "starmap needs nothing from game (its cursor is an engine sprite)" ;;
    *:app) echo "only main/ includes app/" ;;
    *:units) echo "only app/, tools and tests include the unit table" ;;
    *) echo "$from sits below $to (includes point downwards only)" ;;
  esac
}

# The screens: each returns a code to the game flow, and only app/ includes
# them (screens never include each other; game objects never include the
# level screen).
screens="ui/KVLMenuUnit starmap/KVLStarMap1Unit starmap/KVLStarMap2Unit game/KVLPlay1MapUnit"
# What ui/ may take from game/: the progress store the main menu reads.
progress_store="game/KVLVMUUnit game/Code1732Unit"
engine="core compression storage config maps pictures graphics platform ui"

status=0
fail() {
  echo "$1"
  status=1
}
in_list() {
  local item=$1; shift
  for x in $*; do [ "$x" = "$item" ] && return 0; done
  return 1
}

# ---- #include lines
while IFS=: read -r file line text; do
  target=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' <<<"$text")
  [ -n "$target" ] || continue
  tdir=${target%%/*}
  [ "$tdir" != "$target" ] || continue  # a file beside the includer
  tunit=${target%.*}
  tbase=${tunit##*/}
  case "$file" in
    tools/*)
      if [ "$tdir" = app ] || [ "$tdir" = main ]; then
        fail "$file:$line: tools never include $tdir/ ($target); use the unit table in units/"
      fi
      continue ;;
  esac
  from=$(cut -d/ -f2 <<<"$file")
  self=${file#src/}
  self=${self%.*}
  [ -n "${may[$from]+set}" ] || { fail "$file:$line: src/$from is not a known layer (add it to scripts/check_layers.sh and docs/ARCHITECTURE.md)"; continue; }
  [ -n "${may[$tdir]+set}" ] || continue  # system or third-party header
  if [ "$tdir" != "$from" ] && ! in_list "$tdir" "${may[$from]}"; then
    fail "$file:$line: $from may not include $target: $(why "$from" "$tdir")"
    continue
  fi
  fbase=${self##*/}
  # Engine units (everything below game/, and ui/ apart from the game's own
  # screens) know nothing of the game.
  if in_list "$from" "$engine" && [[ $fbase != KVL* ]]; then
    if [[ $tbase == KVL* ]] || [ "$tdir" = game ] || [ "$tdir" = starmap ]; then
      fail "$file:$line: engine unit $self may not include the game's $target"
      continue
    fi
  fi
  if [ "$from" = ui ] && [ "$tdir" = game ] && ! in_list "$tunit" "$progress_store"; then
    fail "$file:$line: ui may take only the progress store from game/, not $target"
    continue
  fi
  if in_list "$tunit" "$screens" && [ "$tunit" != "$self" ] && [ "$from" != app ] && [ "$from" != units ]; then
    fail "$file:$line: $self may not include the screen $target: only app/ includes screens"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' src tools --include='*.h' --include='*.cpp' --include='*.inc' 2>/dev/null)

# ---- library links: qm_subsystem(name libraries...) in CMakeLists.txt
while read -r name deps; do
  for dep in $deps; do
    case "$dep" in
      qv_*) lib=${dep#qv_} ;;
      *) continue ;;
    esac
    if [ "$lib" = "$name" ] || ! in_list "$lib" "${may[$name]:-}"; then
      fail "CMakeLists.txt: qv_$name may not link qv_$lib: $(why "$name" "$lib")"
    fi
  done
done < <(sed -nE 's/^[[:space:]]*qm_subsystem\(([a-z]+)([^)]*)\).*/\1 \2/p' CMakeLists.txt)

# Tools never link the game's application library.
while IFS=: read -r file line text; do
  fail "$file:$line: tools never link qv_app; link qv_units"
done < <(grep -rnE 'target_link_libraries\([^)]*\bqv_(app|main)\b' tools --include=CMakeLists.txt 2>/dev/null)

[ $status -eq 0 ] && echo "layering: every rule holds"
exit $status
