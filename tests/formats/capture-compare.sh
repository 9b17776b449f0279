#!/usr/bin/env bash
# Runs a program that shows an editor, takes a screenshot of the screen's top-left SIZE pixels
# (where the program puts the editor; 620x305 unless given) once the program says the editor is open,
# lets the program go on, and compares the screenshot with a reference image.
#   capture-compare.sh REFERENCE FUZZ MAX_PIXELS [SIZE] -- COMMAND [ARGS...]
# COMMAND gets one more argument, a folder: it writes FOLDER/open when the editor shows, then waits
# for FOLDER/captured before it closes the editor. The comparison counts the pixels that differ by
# more than FUZZ (compare-screenshot.sh); more than MAX_PIXELS fails. The screenshot and a picture
# of the differences are kept in the current folder (screenshot-NAME.png, diff-NAME.png).
# Needs DISPLAY (tests run it under with-xvfb.sh).
set -euo pipefail

reference=$1
fuzz=$2
max_pixels=$3
shift 3
size=620x305
if [[ $1 =~ ^[0-9]+x[0-9]+$ ]]; then
    size=$1
    shift
fi
[[ $1 == -- ]] && shift

name=$(basename "$reference" .png)
shot="$PWD/screenshot-$name.png"
work=$(mktemp -d)
pid=
cleanup()
{
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$@" "$work" &
pid=$!

for ((i = 0; i < 600; ++i)); do
    [[ -e "$work/open" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if [[ ! -e "$work/open" ]]; then
    status=0
    wait "$pid" || status=$?
    pid=
    echo "FAIL: the editor did not open (program status $status)" >&2
    exit 1
fi

# A moment for the first refresh tick and paint.
sleep 1
import -window root -crop "$size+0+0" +repage "png24:$shot"
touch "$work/captured"

status=0
wait "$pid" || status=$?
pid=
if ((status != 0)); then
    echo "FAIL: the program ended with status $status" >&2
    exit 1
fi

"$(dirname "$0")/compare-screenshot.sh" "$reference" "$shot" "$fuzz" "$max_pixels"
