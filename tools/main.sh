#!/usr/bin/env bash
# The main job from a fresh clone: installs what is missing, builds the release configuration and
# prints the benchmark figures.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release
cmake --build --preset release

echo
echo "== Benchmarks (48 kHz, 512-sample blocks) =="
tools/bench.sh
