#!/usr/bin/env bash
# The Windows packages as a musician uses them, under Wine: the zip holds what it should; the setup
# program, run silently (/S), installs the VST3 bundle into Common Files\VST3, Quillon.dll into
# C:\Program Files\VSTPlugins, the documents and an uninstaller registered in Add/Remove Programs;
# the factory presets go into Documents\VST3 Presets\Marrowfield\Quillon (.vstpreset) and beside the
# documents (.fxp); the Windows test hosts load the installed modules and render what Linux renders;
# the uninstaller, run silently, removes every file the setup installed and its registry entries.
# Then the same with the VST2 folder chosen on the command line (/D=).
#
#   windows-setup-test.sh PACKAGES_DIR VERSION WINE_PREFIX VST2_RENDER VST3_RENDER COMPARE LINUX_RENDERS
#     WINE_PREFIX    a prepared Wine prefix; the test works on a copy of it
#     VST2_RENDER, VST3_RENDER, COMPARE   the Windows test hosts and the comparer (.exe)
#     LINUX_RENDERS  the folder of the Linux build's reference renders (vst2-render.f32, vst3-render.f32)
set -euo pipefail
export LC_ALL=C
packages=$1
version=$2
prefix_template=$3
vst2_render=$4
vst3_render=$5
compare=$6
linux_renders=$7
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup()
{
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/common.sh"

zip="Quillon-$version-windows-x64.zip"
setup="Quillon-$version-windows-x64-setup.exe"
(cd "$packages" && grep -E " ($zip|$setup)\$" SHA256SUMS | sha256sum --check --strict) ||
    fail "the Windows packages do not match SHA256SUMS"
[[ $(grep -cE " ($zip|$setup)\$" "$packages/SHA256SUMS") == 2 ]] || fail "SHA256SUMS does not list both Windows packages"

echo "== $zip =="
top="Quillon-$version-windows-x64"
expected_zip=("$top/Quillon.dll" "$top/Quillon.vst3/Contents/x86_64-win/Quillon.vst3" "$top/README.md"
    "$top/LICENSE" "$top/THIRD-PARTY-NOTICES.md" "$top/CHANGELOG.md" "$top/resources/RobotoRegular-LICENSE.txt")
unzip -q "$packages/$zip" -d "$work/zip"
for file in "${expected_zip[@]}"; do
    [[ -f "$work/zip/$file" ]] || fail "the zip has no $file"
done
unexpected=$(cd "$work/zip" && find . -type f | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${expected_zip[@]}") |
    grep -Ev "^$top/(Quillon\.vst3/|presets/vst3/[^/]+\.vstpreset\$|presets/vst2/[^/]+\.fxp\$)" || true)
[[ -z "$unexpected" ]] || fail "the zip holds files it should not: $unexpected"
vst3_presets=$(find "$work/zip/$top/presets/vst3" -name '*.vstpreset' | wc -l)
vst2_presets=$(find "$work/zip/$top/presets/vst2" -name '*.fxp' | wc -l)
((vst3_presets >= 16 && vst3_presets == vst2_presets)) ||
    fail "the zip holds $vst3_presets VST3 and $vst2_presets VST2 presets"
echo "the zip holds Quillon.dll, Quillon.vst3, $vst3_presets presets in each format, README, LICENSE, CHANGELOG and the notices"

# A copy of the prepared prefix, so that nothing this test does stays in the other tests' prefix.
cp -a "$prefix_template" "$WINEPREFIX"
drive_c="$WINEPREFIX/drive_c"
# Wine links the user's Documents to the real home folder; here it is a folder of the prefix's own.
user_dir=$(find "$drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -print -quit)
user_c=${user_dir#"$drive_c/"}
rm -f "$user_dir/Documents"
mkdir -p "$user_dir/Documents"

# Every path under C: with its kind and, for files, a checksum, but not what Windows and Wine themselves
# keep changing: temporary files, Wine's logs and caches.
snapshot()
{
    (cd "$drive_c" && find . \( -path './users/*/AppData/Local/Temp' -o -path './users/*/Temp' \
        -o -path './windows/temp' -o -path './windows/Temp' -o -path './windows/logs' \
        -o -path './windows/Installer' \) -prune -o -printf '%y %p\n' | sort)
}
registry_key() { wine reg query "$1" 2>/dev/null | tr -d '\r'; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'

# install_and_check VST2_FOLDER_WINDOWS VST2_FOLDER_UNDER_C [SETUP_ARGUMENTS...]
install_and_check()
{
    local vst2_windows=$1 vst2_c=$2
    shift 2
    snapshot >"$work/before"
    echo "== $setup /S $* =="
    wine "$packages/$setup" /S "$@"
    wineserver -w

    local vst3_c="Program Files/Common Files/VST3/Quillon.vst3"
    local expected=("$vst2_c/Quillon.dll" "$vst3_c/Contents/x86_64-win/Quillon.vst3"
        "Program Files/Quillon/Uninstall.exe" "Program Files/Quillon/README.md" "Program Files/Quillon/LICENSE"
        "Program Files/Quillon/THIRD-PARTY-NOTICES.md" "Program Files/Quillon/CHANGELOG.md"
        "Program Files/Quillon/RobotoRegular-LICENSE.txt")
    local file
    local vst3_presets_c="$user_c/Documents/VST3 Presets/Marrowfield/Quillon"
    local vst2_presets_c="Program Files/Quillon/VST2 presets" preset
    for preset in "$work/zip/$top"/presets/vst3/*.vstpreset; do expected+=("$vst3_presets_c/${preset##*/}"); done
    for preset in "$work/zip/$top"/presets/vst2/*.fxp; do expected+=("$vst2_presets_c/${preset##*/}"); done
    for file in "${expected[@]}"; do
        [[ -f "$drive_c/$file" ]] || fail "the setup did not install C:/$file"
    done
    diff -r "$drive_c/$vst3_presets_c" "$work/zip/$top/presets/vst3" >/dev/null || fail "the installed VST3 presets are not the zip's"
    diff -r "$drive_c/$vst2_presets_c" "$work/zip/$top/presets/vst2" >/dev/null || fail "the installed VST2 presets are not the zip's"
    cmp -s "$drive_c/$vst2_c/Quillon.dll" "$work/zip/$top/Quillon.dll" || fail "the installed Quillon.dll is not the zip's"
    diff -r "$drive_c/$vst3_c" "$work/zip/$top/Quillon.vst3" >/dev/null || fail "the installed Quillon.vst3 is not the zip's"

    snapshot >"$work/installed"
    comm -23 "$work/before" "$work/installed" >"$work/removed"
    [[ ! -s "$work/removed" ]] || fail "the setup removed what was there: $(cat "$work/removed")"
    comm -13 "$work/before" "$work/installed" | sed -n 's/^f \.\///p' >"$work/new-files"
    echo "the setup installed $(wc -l <"$work/new-files") files:"
    grep -vi 'presets/' "$work/new-files" | sed 's/^/  C:\//'
    echo "  and $(grep -ci 'presets/' "$work/new-files") preset files"
    # Every new file is one of Quillon's: the VST3 bundle's, the VST2 module, the documents.
    local stray
    stray=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") "$work/new-files" | grep -v "^$vst3_c/" || true)
    [[ -z "$stray" ]] || fail "the setup installed files that are not Quillon's: $stray"

    echo "== Add/Remove Programs =="
    local entry
    entry=$(registry_key "$uninstall_key") || fail "no uninstall entry in the registry"
    grep -E 'DisplayName|DisplayVersion|Publisher|UninstallString' <<<"$entry"
    grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entry" || fail "the uninstall entry has the wrong version"
    grep -Fq 'UninstallString    REG_SZ    "C:\Program Files\Quillon\Uninstall.exe"' <<<"$entry" ||
        fail "the uninstall entry does not point at the uninstaller"

    echo "== The Windows hosts load the installed modules =="
    wine "$vst2_render" "$vst2_windows\\Quillon.dll" "$work/vst2.f32"
    wine "$compare" "$linux_renders/vst2-render.f32" "$work/vst2.f32" || fail "the installed VST2 renders differently"
    wine "$vst3_render" 'C:\Program Files\Common Files\VST3\Quillon.vst3\Contents\x86_64-win\Quillon.vst3' "$work/vst3.f32"
    wine "$compare" "$linux_renders/vst3-render.f32" "$work/vst3.f32" || fail "the installed VST3 renders differently"

    echo "== Uninstall.exe /S =="
    wine 'C:\Program Files\Quillon\Uninstall.exe' /S
    wineserver -w
    snapshot >"$work/after"
    local left
    left=$(comm -13 "$work/before" "$work/after")
    [[ -z "$left" ]] || fail "the uninstaller left: $left"
    comm -23 "$work/before" "$work/after" >"$work/removed"
    [[ ! -s "$work/removed" ]] || fail "the uninstaller removed what was there before: $(cat "$work/removed")"
    if registry_key "$uninstall_key" >/dev/null; then fail "the uninstall entry is still registered"; fi
    if registry_key 'HKLM\Software\Marrowfield\Quillon' >/dev/null; then fail "the setup's settings key is still there"; fi
    echo "the uninstaller removed every file and registry entry the setup made"
}

install_and_check 'C:\Program Files\VSTPlugins' "Program Files/VSTPlugins"
# NSIS takes /D= last and unquoted. (A folder name with a space is not tried here: wine quotes such an
# argument when it builds the command line, and NSIS does not take a quoted /D=.)
install_and_check 'C:\VST2' "VST2" '/D=C:\VST2'
