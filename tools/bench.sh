#!/usr/bin/env bash
# Prints the engine (and, when built, block-processing, editor and editor-component paint) benchmark
# figures from the release build.
# Extra arguments go to Google Benchmark (for example --benchmark_format=json).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release/bench
for b in engine_bench processor_bench editor_bench ui_bench; do
    if [[ -x "$build/$b" ]]; then
        "$build/$b" --benchmark_min_time=0.5 "$@"
    fi
done
