#!/usr/bin/env bash
# The layering check: the rules of docs/ARCHITECTURE.md over the #include
# lines of src/ and tools/ and the library links of the CMake files.
#   bash scripts/check_layers.sh [SOURCE_DIR]
# Prints one line per broken rule (file:line: what and why) and exits 1 when
# there is any, 0 when the tree keeps every rule.
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2

# What each folder of src/ may include besides itself: the whole rule set is
# this table of folders (and the one place the platform's SDL header may be
# included, below). The layers, bottom up: core, compression, storage,
# config, maps, pictures | graphics, platform | progress | game | ui,
# starmap | screens | levels (the level rules, fairness measures and
# solver) | editor (the level editor) | units, app, main. Nothing includes upwards, so the
# engine (everything up to platform, ui and starmap) knows nothing of the
# game, only the game flow in app/ opens screens, and game objects never
# include a screen.
declare -A may
may[core]=""
may[compression]="core"
may[storage]="core compression"
may[config]="core compression storage"
may[maps]="core compression storage config"
may[pictures]="core compression storage config"
may[graphics]="core compression storage config pictures"
may[platform]="core compression storage config pictures graphics"
may[progress]="core compression storage"
may[game]="core compression storage config maps pictures graphics platform"
may[ui]="core compression storage config maps pictures graphics platform"
may[starmap]="core compression storage config maps pictures graphics platform"
may[screens]="core compression storage config maps pictures graphics platform progress game ui starmap"
may[levels]="core compression storage config maps pictures graphics platform progress game ui starmap screens"
may[editor]="core compression storage config maps pictures graphics platform progress game ui starmap screens levels"
may[units]="core compression storage config maps pictures graphics platform progress game ui starmap screens levels editor"
may[app]="core compression storage config maps pictures graphics platform progress game ui starmap screens levels editor units"
may[main]="core compression storage config maps pictures graphics platform progress game ui starmap screens levels editor units app"

# Where the platform's SDL header may be included and SDL linked: the
# platform layer only (the window, events, audio and the upload of each
# frame). Everything else reaches SDL through it (key codes:
# platform/KeysUnit.h); graphics draws on the engine's own pixels.
sdl_allowed_dirs="platform"

# Why a folder may not include another (the first matching reason is named).
why() {
  local from=$1 to=$2
  case "$from:$to" in
    graphics:platform) echo "graphics never includes platform: it draws on ImageTarget" ;;
    maps:graphics|maps:platform|storage:graphics|storage:platform|compression:graphics|compression:platform|config:graphics|config:platform|pictures:graphics|pictures:platform)
      echo "maps, pictures, storage, compression and config never include graphics or platform" ;;
    ui:game|starmap:game|graphics:game|platform:game|ui:progress|starmap:progress)
      echo "the engine knows nothing of the game (game objects, the progress store)" ;;
    *:screens) echo "only the game flow (app/) opens screens" ;;
    *:app) echo "only main/ includes app/" ;;
    *:units) echo "only app/, tools and tests include the unit table" ;;
    *) echo "$from sits below $to (includes point downwards only)" ;;
  esac
}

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
  from=$(cut -d/ -f2 <<<"$file")
  self=${file#src/}
  self=${self%.*}
  if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<SDL(/[A-Za-z_]+)?\.h\> ]]; then
    case "$file" in
      src/*)
        if ! in_list "$from" "$sdl_allowed_dirs"; then
          fail "$file:$line: $self may not include <SDL.h>: only platform/ sees SDL"
        fi ;;
    esac
    continue
  fi
  target=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' <<<"$text")
  [ -n "$target" ] || continue
  tdir=${target%%/*}
  [ "$tdir" != "$target" ] || continue  # a file beside the includer
  case "$file" in
    tools/*)
      if [ "$tdir" = app ] || [ "$tdir" = main ]; then
        fail "$file:$line: tools never include $tdir/ ($target); use the unit table in units/"
      fi
      continue ;;
  esac
  [ -n "${may[$from]+set}" ] || { fail "$file:$line: src/$from is not a known layer (add it to scripts/check_layers.sh and docs/ARCHITECTURE.md)"; continue; }
  [ -n "${may[$tdir]+set}" ] || continue  # system or third-party header
  if [ "$tdir" != "$from" ] && ! in_list "$tdir" "${may[$from]}"; then
    fail "$file:$line: $from may not include $target: $(why "$from" "$tdir")"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' src tools --include='*.h' --include='*.cpp' --include='*.inc' 2>/dev/null)

# ---- library links: qm_subsystem(name libraries...) in CMakeLists.txt
while read -r name deps; do
  for dep in $deps; do
    case "$dep" in
      qv_*) lib=${dep#qv_} ;;
      SDL::SDL)
        in_list "$name" "$sdl_allowed_dirs" || fail "CMakeLists.txt: qv_$name may not link SDL::SDL: only platform/ sees SDL"
        continue ;;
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
