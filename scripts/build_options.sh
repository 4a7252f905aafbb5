#!/usr/bin/env bash
# Configures every combination of the build options QM_TESTS, QM_TOOLS,
# QM_BENCH, QM_SANITIZE and QM_FUZZ (32; QM_FUZZ with clang, the others with
# the default compiler), builds each one and runs the tests of every build
# that has them (under the sanitizers where the build has them). Builds of
# the same compiler flags follow each other, so ccache serves most of them.
#   bash scripts/build_options.sh [WORK_DIR]      (default /tmp/qm-options)
# Each build goes to WORK_DIR/<options>; ccache is used when present.
set -uo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-/tmp/qm-options}"
mkdir -p "$work"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
names=(TESTS TOOLS BENCH SANITIZE FUZZ)

dir_of() {  # bits "10110" -> directory name
  local bits=$1 name=""
  for i in 0 1 2 3 4; do name+="${names[$i],,}${bits:$i:1}-"; done
  echo "$work/${name%-}"
}

configure() {
  local bits=$1 dir args=()
  dir=$(dir_of "$bits")
  for i in 0 1 2 3 4; do
    args+=("-DQM_${names[$i]}=$([ "${bits:$i:1}" = 1 ] && echo ON || echo OFF)")
  done
  [ "${bits:4:1}" = 1 ] && args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${args[@]}" \
    > "$dir.configure.log" 2>&1
}

failed=0
[ -n "${SKIP_CONFIGURE:-}" ] || for n in $(seq 0 31); do
  bits=""
  for i in 4 3 2 1 0; do bits+=$(( (n >> i) & 1 )); done
  if configure "$bits"; then echo "configured $bits"; else echo "CONFIGURE FAILED $bits ($(dir_of "$bits").configure.log)"; failed=1; fi
done

# The builds to make, as bits TESTS TOOLS BENCH SANITIZE FUZZ: all 32 unless
# COVER names some (COVER="10000 01001"). "pairs" builds a set of 7 in which
# every pair of values of any two options appears.
if [ "${COVER:-}" = pairs ]; then
  cover=(11111 10000 01001 00110 11010 01100 10101)
elif [ -n "${COVER:-}" ]; then
  read -r -a cover <<<"$COVER"
else
  cover=()
  for flags in 00 10 01 11; do
    for n in $(seq 7 -1 0); do cover+=("$(( (n >> 2) & 1 ))$(( (n >> 1) & 1 ))$(( n & 1 ))$flags"); done
  done
fi
for bits in "${cover[@]}"; do
  dir=$(dir_of "$bits")
  if cmake --build "$dir" -j"${JOBS:-2}" > "$dir.build.log" 2>&1; then
    warnings=$(grep -c 'warning:' "$dir.build.log")
    echo "built $bits ($warnings warnings)"
    [ "$warnings" -eq 0 ] || failed=1
  else
    echo "BUILD FAILED $bits ($dir.build.log)"
    failed=1
    continue
  fi
  if [ "${bits:0:1}" = 1 ]; then
    if SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$dir" -j"${JOBS:-2}" > "$dir.test.log" 2>&1; then
      echo "tests passed $bits ($(grep -o 'tests passed, .*' "$dir.test.log" | tail -1))"
    else
      echo "TESTS FAILED $bits ($dir.test.log)"
      failed=1
    fi
  fi
done
exit $failed
