#!/usr/bin/env bash
# Shows that the layering check finds each kind of broken rule: a small tree
# with one wrong include or link per rule must fail with the expected lines,
# and the same tree without them must pass.
#   bash scripts/check_layers_test.sh
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tree=$(mktemp -d /tmp/qm_layers.XXXXXX)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 2
mkdir -p src/core src/graphics src/maps src/ui src/game src/starmap src/screens src/progress src/app tools/t
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${@:2}" > "$1"; }

# A tree that keeps every rule.
put CMakeLists.txt 'qm_subsystem(core)' 'qm_subsystem(graphics qv_core)' 'qm_subsystem(platform qv_graphics SDL::SDL)' 'qm_subsystem(screens qv_game qv_ui qv_progress)'
put src/core/Base.h '#pragma once' '#include <string>'
put src/graphics/Pic.cpp '#include "graphics/Pic.h"' '#include "core/Base.h"'
put src/graphics/ImageUnit.cpp '#include "graphics/ImageUnit.h"'
put src/platform/QV_SDL.h '#include <SDL.h>'
put src/screens/KVLMenuUnit.cpp '#include "screens/KVLMenuUnit.h"' '#include "progress/KVLVMUUnit.h"' '#include "ui/vcc_Menu.h"'
put src/screens/KVLStarMap1Unit.cpp '#include "screens/KVLStarMapUnit.h"' '#include "starmap/ISBInterpreterUnit.h"'
put src/game/KVLBombUnit.cpp '#include "game/KVLMapUnit.h"' '#include "platform/KeysUnit.h"'
put src/app/KVLMainUnit.cpp '#include "screens/KVLMenuUnit.h"' '#include "screens/KVLPlay1MapUnit.h"'
put tools/t/t.cpp '#include "units/UnitTable.h"' '#include "maps/XMapUnit.h"' '#include <SDL.h>'
put tools/t/CMakeLists.txt 'target_link_libraries(t PRIVATE qv_units)'
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: a clean tree was refused:"
  echo "$out"
  exit 1
fi

# One break per rule.
put src/graphics/Font.cpp '#include "platform/QV_SDL.h"'
put src/graphics/Mask.cpp '#include <SDL.h>'
put src/graphics/ImageUnit.cpp '#include <SDL.h>' '#include "graphics/ImageUnit.h"'
put src/maps/Map.cpp '#include "graphics/ImageUnit.h"'
put src/ui/VisualComponentUnit.cpp '#include "game/KVLMapUnit.h"'
put src/ui/vcc_Menu.cpp '#include "progress/KVLVMUUnit.h"'
put src/starmap/ISBInterpreterUnit.cpp '#include "screens/KVLStarMap1Unit.h"'
put src/game/KVLRockUnit.cpp '#include "screens/KVLPlay1MapUnit.h"'
put src/game/KVLPlayerUnit.cpp '#include <SDL.h>'
put src/game/KVLMapUnit.cpp '#include "app/KVLMainUnit.h"'
put src/core/Log.cpp '#include "units/UnitTable.h"'
put src/extras/Pack.cpp '#include "core/Base.h"'
put tools/t/bad.cpp '#include "app/Program.h"'
put tools/t/CMakeLists.txt 'target_link_libraries(t PRIVATE qv_app)'
put CMakeLists.txt 'qm_subsystem(core)' 'qm_subsystem(graphics qv_core qv_platform SDL::SDL)' 'qm_subsystem(game qv_ui)'

expected=(
  "src/graphics/Font.cpp:1: graphics may not include platform/QV_SDL.h: graphics never includes platform: it draws on ImageTarget"
  "src/graphics/Mask.cpp:1: graphics/Mask may not include <SDL.h>: only platform/ sees SDL"
  "src/graphics/ImageUnit.cpp:1: graphics/ImageUnit may not include <SDL.h>: only platform/ sees SDL"
  "src/maps/Map.cpp:1: maps may not include graphics/ImageUnit.h: maps, pictures, storage, compression and config never include graphics or platform"
  "src/ui/VisualComponentUnit.cpp:1: ui may not include game/KVLMapUnit.h: the engine knows nothing of the game (game objects, the progress store)"
  "src/ui/vcc_Menu.cpp:1: ui may not include progress/KVLVMUUnit.h: the engine knows nothing of the game (game objects, the progress store)"
  "src/starmap/ISBInterpreterUnit.cpp:1: starmap may not include screens/KVLStarMap1Unit.h: only the game flow (app/) opens screens"
  "src/game/KVLRockUnit.cpp:1: game may not include screens/KVLPlay1MapUnit.h: only the game flow (app/) opens screens"
  "src/game/KVLPlayerUnit.cpp:1: game/KVLPlayerUnit may not include <SDL.h>: only platform/ sees SDL"
  "CMakeLists.txt: qv_graphics may not link SDL::SDL: only platform/ sees SDL"
  "src/game/KVLMapUnit.cpp:1: game may not include app/KVLMainUnit.h: only main/ includes app/"
  "src/core/Log.cpp:1: core may not include units/UnitTable.h: only app/, tools and tests include the unit table"
  "src/extras/Pack.cpp:1: src/extras is not a known layer (add it to scripts/check_layers.sh and docs/ARCHITECTURE.md)"
  "tools/t/bad.cpp:1: tools never include app/ (app/Program.h); use the unit table in units/"
  "CMakeLists.txt: qv_graphics may not link qv_platform: graphics never includes platform: it draws on ImageTarget"
  "CMakeLists.txt: qv_game may not link qv_ui: game sits below ui (includes point downwards only)"
  "tools/t/CMakeLists.txt:1: tools never link qv_app; link qv_units"
)
out=$(bash "$check" "$tree")
code=$?
failed=0
[ $code -eq 1 ] || { echo "FAIL: exit code $code, expected 1"; failed=1; }
for line in "${expected[@]}"; do
  grep -qxF "$line" <<<"$out" || { echo "FAIL: missing: $line"; failed=1; }
done
count=$(grep -c . <<<"$out")
[ "$count" -eq ${#expected[@]} ] || { echo "FAIL: $count lines, expected ${#expected[@]}:"; echo "$out"; failed=1; }
[ $failed -eq 0 ] && echo "layering check self-test: every broken rule found"
exit $failed
