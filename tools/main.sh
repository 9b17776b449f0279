#!/usr/bin/env bash
# The main job from a fresh clone: installs what is missing, builds the release configuration,
# installs the plug-ins and prints where they went, cross-builds the Windows VST2 and VST3 into
# build/windows/dist (ready to copy to a Windows machine), then prints the benchmark figures and renders
# an example phrase through a few settings with quillon-render.
#
# Usage: tools/main.sh [--prefix DIR]
#   without --prefix: per user, into ~/.vst3, ~/.lv2, ~/.vst and ~/.local/bin
#   with --prefix DIR: system-wide layout under DIR (DIR/lib/vst3, DIR/lib/lv2, DIR/lib/vst, DIR/bin)
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=""
if [[ "${1:-}" == "--prefix" ]]; then
    prefix="${2:?--prefix needs a folder}"
fi

tools/install-deps.sh --windows
if [[ -n "$prefix" ]]; then
    cmake --preset release -DQUILLON_INSTALL_SYSTEM_WIDE=ON -DCMAKE_INSTALL_PREFIX="$prefix"
else
    cmake --preset release -DQUILLON_INSTALL_SYSTEM_WIDE=OFF -DCMAKE_INSTALL_PREFIX="$HOME"
fi
cmake --build --preset release

echo
echo "== Installing the plug-ins =="
cmake --install build/release > build/release/install.log
grep -h '^-- Installed Quillon' build/release/install.log | sed 's/^-- /  /' || true

echo
echo "== Windows files (64-bit, cross-built with MinGW) =="
cmake --preset windows > build/windows-configure.log
cmake --build --preset windows --target Quillon_VST_dist Quillon_VST3_dist
echo "  $PWD/build/windows/dist/Quillon.dll   -> a VST2 folder, e.g. C:\Program Files\VSTPlugins"
echo "  $PWD/build/windows/dist/Quillon.vst3  -> C:\Program Files\Common Files\VST3"

echo
echo "== Benchmarks (48 kHz, 512-sample blocks) =="
tools/bench.sh

echo
echo "== Example renders (quillon-render) =="
tools/render/examples.sh "$PWD/build/release"
