#!/usr/bin/env bash
# The validator's editor of one format at a host scale of 2 and of 1: the 2x window must match its
# reference, be sharper than the 1x window enlarged (quillon_sharpness_check), and its feedback knob
# must answer a drag where the 2x window shows it (the validator checks that).
#   scaled-editor-run.sh VALIDATOR FORMAT LOCATION REFERENCE_2X SHARPNESS_CHECK
# Needs DISPLAY (run under with-xvfb.sh). Leaves screenshot-NAME.png and the 1x screenshot in the
# current folder.
set -euo pipefail

validator=$1
format=$2
location=$3
reference=$4
sharpness=$5
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$reference" .png)
shot2="$PWD/screenshot-$name.png"
shot1="$PWD/screenshot-$name-at-1x.png"

"$validator" --scaled-editor 2 "$format" "$location" "$shot2"
"$validator" --scaled-editor 1 "$format" "$location" "$shot1"

"$here/compare-screenshot.sh" "$reference" "$shot2" 8% 600
"$sharpness" "$shot2" "$shot1"
