#!/bin/sh
# Runs every benchmark that has an anchor, with interleaved repetitions, and
# prints the table of median CPU times and ratios (bench/ratios.py). The
# JSON results stay in BUILD_DIR/bench/results/.
#
# Usage: bench/run.sh BUILD_DIR [REPETITIONS]
#   BUILD_DIR: a Release build with -DQM_BENCH=ON and the gamedata target built.
set -e
build=${1:?usage: bench/run.sh BUILD_DIR [REPETITIONS]}
reps=${2:-21}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench/results"
mkdir -p "$out"
for suite in storage compression pictures; do
    "$build/bench/bench_$suite" --benchmark_filter='^BM_[A-Za-z0-9]+_[A-Za-z]+$' \
        --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$suite.json" --benchmark_out_format=json >/dev/null
done
python3 "$here/ratios.py" "$out/storage.json" "$out/compression.json" "$out/pictures.json"
