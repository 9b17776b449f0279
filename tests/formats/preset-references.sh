#!/usr/bin/env bash
# Renders every factory preset with quillon-render from a stereo example phrase, as the references
# that the preset tests compare each format with.
#   preset-references.sh QUILLON_RENDER QUILLON_EXAMPLE_PHRASE OUT_DIR
# Writes OUT_DIR/phrase.wav (4 s, stereo, 48 kHz) and OUT_DIR/references/<preset name>.wav (the
# phrase and 2 s of tail, blocks of 512 at 120 bpm in 4/4: the renderer's defaults).
set -euo pipefail

render=$1
phrase=$2
out=$3

rm -rf "$out"
mkdir -p "$out/references"
"$phrase" "$out/phrase.wav" --seconds 4 --channels 2
count=0
while IFS=$'\t' read -r category name purpose; do
    [[ -n "$name" ]] || continue
    "$render" --quiet --preset "$name" --tail 2 "$out/phrase.wav" "$out/references/$name.wav"
    count=$((count + 1))
done < <("$render" --list-presets)
echo "$count presets rendered into $out/references"
((count >= 16))
