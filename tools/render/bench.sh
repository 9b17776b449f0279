#!/usr/bin/env bash
# How much of a render goes to the files: a 60 s stereo 48 kHz WAV (the example phrase, looped)
# through quillon-render, with the time spent reading, processing and writing.
# Usage: tools/render/bench.sh [BUILD_DIR] [extra quillon-render options]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
shift || true
bin="$build/tools/render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/quillon-example-phrase" "$work/in.wav" --seconds 60 --channels 2 --rate 48000
"$bin/quillon-render" --quiet --timing --tail 0 --set DelayFeedback=0.6 --set PingPong=0.5 "$@" \
    "$work/in.wav" "$work/out.wav"
