#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   bash scripts/setup.sh run    install what is missing, build, start the game
#   bash scripts/setup.sh test   install what is missing, build, run every test
#                                (normal build and each of its benchmarks once,
#                                then an ASan+UBSan build), then a short fuzz
#                                pass over every harness; the browser build
#                                and its headless chromium test after the
#                                normal build
#   bash scripts/setup.sh web    install what is missing, build the browser
#                                site into build-web/site/ and serve it at
#                                http://127.0.0.1:8080/ (QM_WEB_PORT: another
#                                port; QM_WEB_SERVE=0: build only)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
case "$mode" in
  run|test|web|deps) ;;
  *) echo "usage: bash scripts/setup.sh run|test|web" >&2; exit 64 ;;
esac

packages=(build-essential cmake ninja-build pkg-config clang
          libsdl1.2-dev zlib1g-dev
          libgtest-dev libbenchmark-dev libstb-dev
          libfreetype-dev fonts-dejavu-core fonts-bebas-neue
          dpkg-dev file desktop-file-utils appstream)
# The browser build: Debian's emscripten and chromium, node and npm (a node
# that brings its own npm needs no Debian npm).
if [ "$mode" != run ]; then
  packages+=(emscripten chromium nodejs python3)
  command -v npm > /dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
[ "$mode" = deps ] && exit 0

jobs=$(nproc 2>/dev/null || echo 2)

if [ "$mode" = web ]; then
  if [ "${QM_WEB_SERVE:-1}" = 0 ]; then exec bash scripts/web.sh build; fi
  exec bash scripts/web.sh serve
fi

if [ "$mode" = run ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$jobs"
  exec ./build/quillmoor
fi

# Tests: the normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Every benchmark program of the normal build runs once with a tiny minimum
# time. Nothing is timed or compared: the run shows that each program starts
# the units it needs and gets through all of its benchmarks.
for bench in build/bench/bench_*; do
  { [ -f "$bench" ] && [ -x "$bench" ]; } || continue
  name=$(basename "$bench")
  echo "Running $name once"
  if ! "$bench" --benchmark_min_time=0.001 > "build/bench/$name.log" 2>&1; then
    tail -n 40 "build/bench/$name.log"
    echo "FAIL: $name exited with an error (log: build/bench/$name.log)"
    exit 1
  fi
done

# The browser build and its test in headless chromium.
bash scripts/web.sh test

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# A short fuzz pass: every libFuzzer harness runs for a bounded time (20 s
# each, QM_FUZZ_SECONDS to change it) from its kept corpus (fuzz/corpus/, read
# only), the seeds the engine's writers make and the entries of the game data
# just built. A crash, a leak, a sanitizer report or a hang of more than 10 s
# fails the run.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_BENCH=OFF \
  -DQM_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target fuzzers -j"$jobs"
rm -rf build-fuzz/seeds build-fuzz/ci-corpus
./build-fuzz/fuzz/fuzz_seeds build-fuzz/seeds build/Quillmoor.data
for harness in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$harness")
  { [ -f "$harness" ] && [ -x "$harness" ] && [ "$name" != fuzz_seeds ]; } || continue
  mkdir -p "build-fuzz/ci-corpus/$name" "build-fuzz/seeds/$name" "fuzz/corpus/$name"
  echo "Fuzzing $name for ${QM_FUZZ_SECONDS:-20} s"
  log="build-fuzz/ci-corpus/$name.log"
  if ! "$harness" -max_total_time="${QM_FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/ci-corpus/$name-" "build-fuzz/ci-corpus/$name" "fuzz/corpus/$name" "build-fuzz/seeds/$name" \
      > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "FAIL: $name found a fault (the input is in build-fuzz/ci-corpus/)"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$log" || true
done
