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
mkdir -p src/core src/graphics src/maps src/ui src/game src/starmap src/app tools/t
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${@:2}" > "$1"; }

# A tree that keeps every rule.
put CMakeLists.txt 'qm_subsystem(core)' 'qm_subsystem(graphics qv_core SDL::SDL)' 'qm_subsystem(ui qv_game qv_graphics)'
put src/core/Base.h '#pragma once' '#include <string>'
put src/graphics/Pic.cpp '#include "graphics/Pic.h"' '#include "core/Base.h"' '#include "pictures/RawPictureUnit.h"'
put src/pictures/RawPictureUnit.cpp '#include "pictures/RawPictureUnit.h"' '#include "core/Base.h"'
put src/ui/KVLMenuUnit.cpp '#include "ui/KVLMenuUnit.h"' '#include "game/KVLVMUUnit.h"'
put src/game/KVLBombUnit.cpp '#include "game/KVLMapUnit.h"'
put src/starmap/KVLStarMap1Unit.cpp '#include "starmap/KVLStarMapUnit.h"'
put src/app/KVLMainUnit.cpp '#include "ui/KVLMenuUnit.h"' '#include "game/KVLPlay1MapUnit.h"'
put tools/t/t.cpp '#include "units/UnitTable.h"' '#include "maps/XMapUnit.h"'
put tools/t/CMakeLists.txt 'target_link_libraries(t PRIVATE qv_units)'
if ! out=$(bash "$check" "$tree"); then
  echo "FAIL: a clean tree was refused:"
  echo "$out"
  exit 1
fi

# One break per rule.
put src/graphics/Font.cpp '#include "platform/QV_SDL.h"'
put src/maps/Map.cpp '#include "graphics/ImageUnit.h"'
put src/pictures/TGAReaderUnit.cpp '#include "graphics/ImageUnit.h"'
put src/ui/VisualComponentUnit.cpp '#include "game/KVLMapUnit.h"'
put src/ui/KVLMenuUnit.h '#include "game/KVLPlayerUnit.h"'
put src/starmap/KVLStarMap2Unit.cpp '#include "starmap/KVLStarMap1Unit.h"'
put src/starmap/KVLStarMapUnit.cpp '#include "game/KVLSpriteUnit.h"'
put src/game/KVLRockUnit.cpp '#include "game/KVLPlay1MapUnit.h"'
put src/game/KVLMapUnit.cpp '#include "app/KVLMainUnit.h"'
put src/core/Log.cpp '#include "units/UnitTable.h"'
put tools/t/bad.cpp '#include "app/Program.h"'
put tools/t/CMakeLists.txt 'target_link_libraries(t PRIVATE qv_app)'
put CMakeLists.txt 'qm_subsystem(core)' 'qm_subsystem(graphics qv_core qv_platform SDL::SDL)' 'qm_subsystem(game qv_ui)'

expected=(
  "src/graphics/Font.cpp:1: graphics may not include platform/QV_SDL.h: graphics never includes platform: it draws on ImageTarget"
  "src/maps/Map.cpp:1: maps may not include graphics/ImageUnit.h: maps, storage, compression and config never include graphics or platform"
  "src/pictures/TGAReaderUnit.cpp:1: pictures may not include graphics/ImageUnit.h: pictures know nothing of surfaces: graphics includes pictures, never the reverse"
  "src/ui/VisualComponentUnit.cpp:1: engine unit ui/VisualComponentUnit may not include the game's game/KVLMapUnit.h"
  "src/ui/KVLMenuUnit.h:1: ui may take only the progress store from game/, not game/KVLPlayerUnit.h"
  "src/starmap/KVLStarMap2Unit.cpp:1: starmap/KVLStarMap2Unit may not include the screen starmap/KVLStarMap1Unit.h: only app/ includes screens"
  "src/starmap/KVLStarMapUnit.cpp:1: starmap may not include game/KVLSpriteUnit.h: starmap needs nothing from game (its cursor is an engine sprite)"
  "src/game/KVLRockUnit.cpp:1: game/KVLRockUnit may not include the screen game/KVLPlay1MapUnit.h: only app/ includes screens"
  "src/game/KVLMapUnit.cpp:1: game may not include app/KVLMainUnit.h: only main/ includes app/"
  "src/core/Log.cpp:1: core may not include units/UnitTable.h: only app/, tools and tests include the unit table"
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
