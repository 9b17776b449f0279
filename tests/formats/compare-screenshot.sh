#!/usr/bin/env bash
# Compares a screenshot with its reference image: counts the pixels that differ by more than FUZZ
# (ImageMagick's -fuzz, e.g. 8%) and fails when there are more than MAX_PIXELS (or the sizes differ).
# A picture of the differences is left beside the screenshot (diff-NAME.png).
#   compare-screenshot.sh REFERENCE SCREENSHOT FUZZ MAX_PIXELS
# With QUILLON_UPDATE_REFERENCES=1 the screenshot replaces the reference instead (tools/update-screenshots.sh).
set -euo pipefail

reference=$1
shot=$2
fuzz=$3
max_pixels=$4

if [[ ${QUILLON_UPDATE_REFERENCES:-0} == 1 ]]; then
    cp "$shot" "$reference"
    echo "reference $reference written"
    exit 0
fi

if [[ ! -e "$reference" ]]; then
    echo "FAIL: no reference $reference (tools/update-screenshots.sh makes it)" >&2
    exit 1
fi

diff="$(dirname "$shot")/diff-$(basename "$reference")"
differing=$(compare -metric AE -fuzz "$fuzz" "$reference" "$shot" "png24:$diff" 2>&1 >/dev/null || true)
differing=${differing%% *}
echo "$differing pixels differ by more than $fuzz from $reference (at most $max_pixels allowed)"
if ! [[ "$differing" =~ ^[0-9]+$ ]] || ((differing > max_pixels)); then
    echo "FAIL: the screenshot $shot differs from the reference (differences in $diff)" >&2
    exit 1
fi
