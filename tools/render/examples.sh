#!/usr/bin/env bash
# Renders the example phrase through a few Quillon settings and prints where the files are.
# Usage: tools/render/examples.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bin="$build/tools/render"
out="$build/examples"
mkdir -p "$out"

# A short plucked phrase at 120 bpm, mono, 48 kHz: synthesised, nothing downloaded.
"$bin/quillon-example-phrase" "$out/phrase.wav" --seconds 8

render() {
    local name=$1
    shift
    "$bin/quillon-render" --quiet "$@" "$out/phrase.wav" "$out/$name.wav"
    echo "  $out/$name.wav"
}

echo "Input:"
echo "  $out/phrase.wav"
echo "Rendered:"
# Slap-back: one quick, bright repeat (Short mode, 81 ms).
render slapback --set Mode=0 --set DelayTime=0.8 --set DelayFeedback=0.15 --set DryWet=0.35
# Dub echo: 0.46 s, high feedback, dark and thin repeats that wash on.
render dub-echo --set Mode=0.33 --set DelayTime=0.4 --set DelayFeedback=0.8 --set HighCut=0.75 \
    --set LowCut=0.5 --set DryWet=0.5
# Tempo-synced ping-pong: dotted eighths at the phrase's 120 bpm, the input leaning left so that
# the repeats bounce between the channels.
render pingpong-sync --bpm 120 --set Mode=1 --set DelayTime=0.5417 --set PingPong=1 --set Balance=0.15 \
    --set DelayFeedback=0.55 --set DryWet=0.45 --set HighCut=0.3
# The last one's settings as a state file, for --state or a host.
"$bin/quillon-render" --bpm 120 --set Mode=1 --set DelayTime=0.5417 --set PingPong=1 --set Balance=0.15 \
    --set DelayFeedback=0.55 --set DryWet=0.45 --set HighCut=0.3 --save-state "$out/pingpong-sync.state"
echo "  $out/pingpong-sync.state (its settings, for quillon-render --state)"
