#!/usr/bin/env bash
# Makes the kept corpus of one harness again: the smallest set of inputs,
# from the corpus in fuzz/corpus/<harness> and the given directories (a
# fuzzing run's findings, seeds), that reaches every edge any of them reaches.
# Inputs are named by their SHA-1, so no input is kept twice.
#   bash fuzz/merge_corpus.sh BUILD_DIR HARNESS [DIR...]
#   e.g. bash fuzz/merge_corpus.sh build-fuzz fuzz_xmap build-fuzz/corpus/fuzz_xmap
set -euo pipefail
# Absolute paths: a harness may change its working directory.
build=$(realpath "$1") name=$2
shift 2
dirs=()
for dir in "$@"; do dirs+=("$(realpath "$dir")"); done
kept="$(realpath "$(dirname "$0")")/corpus/$name"
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
mkdir -p "$kept"
# Edges only (no hit counts): an input is kept for an edge no smaller input reaches.
"$build/fuzz/$name" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$fresh" "$kept" "${dirs[@]}" \
  > "$fresh.log" 2>&1 || { tail -n 30 "$fresh.log"; rm -f "$fresh.log"; exit 1; }
grep '^MERGE-OUTER: .* new files' "$fresh.log"
rm -f "$fresh.log"
rm -rf "$kept"
mkdir -p "$kept"
cp "$fresh"/* "$kept"/ 2>/dev/null || true
echo "fuzz/corpus/$name: $(ls "$kept" | wc -l) inputs, $(du -sb "$kept" | cut -f1) bytes"
