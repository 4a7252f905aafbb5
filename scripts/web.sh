#!/usr/bin/env bash
# The browser build (scripts/setup.sh web and test call it; the packages
# come from setup.sh):
#   bash scripts/web.sh build   the site in build-web/site/
#   bash scripts/web.sh serve   the site built, then served at
#                               http://127.0.0.1:${QM_WEB_PORT:-8080}/
#   bash scripts/web.sh test    the site built, then its headless chromium test
#                               (web/site_test.mjs: acceptance and measures)
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-}"
case "$what" in
  build|serve|test) ;;
  *) echo "usage: bash scripts/web.sh build|serve|test" >&2; exit 64 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)

# The game data comes from the native data builder (the tools are native).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target gamedata -j"$jobs"

# zlib's C source and playwright-core, as web/package-lock.json pins them;
# no install script of theirs runs.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --ignore-scripts --no-audit --no-fund)
fi

# Debian's emscripten runs its JavaScript tools on node with Debian's node
# modules and without node's experimental fetch.
(
  export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQM_TESTS=OFF -DQM_BENCH=OFF -DQM_TOOLS=OFF -DQM_GAME_DATA="$PWD/build/Quillmoor.data"
  cmake --build build-web -j"$jobs"
)
echo "The site is in build-web/site/"

case "$what" in
  serve)
    port="${QM_WEB_PORT:-8080}"
    echo "Serving the game at http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site ;;
  test)
    node web/site_test.mjs build-web/site ;;
esac
