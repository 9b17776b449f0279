#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs what is missing, builds the release
# configuration (tests included) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
