#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs what is missing, builds the release
# configuration (tests included) and runs every test through CTest; then cross-builds the 64-bit
# Windows plug-in (MinGW) and runs its tests under Wine. The Windows renders are compared with the
# Linux ones that the release tests leave in build/release, so the Linux part comes first.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --windows
cmake --preset release
cmake --build --preset release
ctest --preset release

cmake --preset windows
cmake --build --preset windows
ctest --preset windows
