#!/usr/bin/env bash
# Quillon.dll's editor under Wine with the display at 192 DPI, in a copy of the test prefix whose
# LogPixels says so: the host (vst2_abi_check, aware of each monitor's DPI) gives the plug-in a window
# that reports 192 DPI, and the editor must open at twice its size, 1240 x 610, match its reference,
# and be sharper than the editor at 100 % (the 96 DPI reference) enlarged (quillon_sharpness_check).
#   wine-dpi-editor-run.sh WINE_PREFIX ABI_CHECK MODULE REFERENCE_2X REFERENCE_1X SHARPNESS_CHECK
# Needs DISPLAY (run under with-xvfb.sh). Leaves screenshot-NAME.png in the current folder.
set -euo pipefail

prefix_template=$1
abi_check=$2
module=$3
reference=$4
reference1x=$5
sharpness=$6
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$reference" .png)

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup()
{
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# A copy of the prepared prefix, so that the other tests keep their 96 DPI.
cp -a "$prefix_template" "$WINEPREFIX"
# The display's DPI, where Windows keeps it: the user's setting and the machine's.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d 192 /f >/dev/null
wineserver -w

"$here/../formats/capture-compare.sh" "$reference" 8% 12000 1240x610 -- \
    wine "$abi_check" "$module" --editor --scale 2
"$sharpness" "$PWD/screenshot-$name.png" "$reference1x"
