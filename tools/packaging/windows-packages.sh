# The Windows packages, sourced by tools/package.sh (which sets version, epoch, work, windows_build,
# out, zip and setup): the zip and the setup program (NSIS), from the Windows build's dist folder
# (build/windows/dist: Quillon.dll and the Quillon.vst3 bundle, as tools/main.sh leaves them) and the
# factory presets' files, which the Linux build generates (they are the same bytes on every platform).

if [[ ! -f "$windows_build/CMakeCache.txt" ]]; then
    if [[ "$windows_build" != build/windows ]]; then
        echo "no build in $windows_build" >&2
        exit 1
    fi
    echo "== Configuring the Windows build =="
    cmake --preset windows >"$work/windows-configure.log" || { cat "$work/windows-configure.log" >&2; exit 1; }
fi
# Quick when the build is up to date.
echo "== Windows plug-ins in $windows_build =="
cmake --build "$windows_build" --target Quillon_VST_dist Quillon_VST3_dist >"$work/windows-build.log" ||
    { cat "$work/windows-build.log" >&2; exit 1; }
windows_dist="$windows_build/dist"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    echo "no Linux build in $build to take the preset files from (--build DIR)" >&2
    exit 1
fi
cmake --build "$build" --target quillon_preset_file_set >"$work/presets-build.log" ||
    { cat "$work/presets-build.log" >&2; exit 1; }
preset_files=$(sed -n 's/^QUILLON_PRESET_FILES_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for part in "$windows_dist/Quillon.dll" "$windows_dist/Quillon.vst3/Contents/x86_64-win/Quillon.vst3"; do
    [[ -f "$part" ]] || { echo "the Windows build made no $part" >&2; exit 1; }
done

# What both packages hold: the modules, without their debugging sections, and the documents.
windows_stage="$work/windows/Quillon-$version-windows-x64"
mkdir -p "$windows_stage/resources"
cp "$windows_dist/Quillon.dll" "$windows_stage/"
cp -R "$windows_dist/Quillon.vst3" "$windows_stage/"
x86_64-w64-mingw32-strip --strip-debug "$windows_stage/Quillon.dll" \
    "$windows_stage/Quillon.vst3/Contents/x86_64-win/Quillon.vst3"
cp README.md LICENSE THIRD-PARTY-NOTICES.md CHANGELOG.md "$windows_stage/"
cp resources/RobotoRegular-LICENSE.txt "$windows_stage/resources/"
mkdir -p "$windows_stage/presets/vst3" "$windows_stage/presets/vst2"
cp "$preset_files"/vst3/*.vstpreset "$windows_stage/presets/vst3/"
cp "$preset_files"/vst2/*.fxp "$windows_stage/presets/vst2/"
chmod -R u+w,go-w,a+rX "$windows_stage"
find "$windows_stage" -exec touch -h -d "@$epoch" {} +

#---------------------------------------------------------------------------------------------------
echo "== $zip =="
# Sorted names, no extra attributes, times in UTC: the same tree gives the same archive.
(cd "$work/windows" && find "Quillon-$version-windows-x64" | LC_ALL=C sort |
    TZ=UTC zip -q -X -9 -@ "$work/$zip")
mv "$work/$zip" "$out/$zip"

#---------------------------------------------------------------------------------------------------
echo "== $setup =="
# The uninstaller removes the bundle's files by name, listed here from what the setup installs, then
# the bundle's folders from the deepest up (each only if empty).
uninstall_list="$work/uninstall-list.nsh"
{
    echo '!macro RemoveVst3Bundle BUNDLE'
    (cd "$windows_stage/Quillon.vst3" && find . -type f | LC_ALL=C sort) |
        sed 's|^\./||; s|/|\\|g; s|.*|  Delete "${BUNDLE}\\&"|'
    (cd "$windows_stage/Quillon.vst3" && find . -mindepth 1 -type d | LC_ALL=C sort -r) |
        sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "${BUNDLE}\\&"|'
    echo '  RMDir "${BUNDLE}"'
    echo '!macroend'
    # The presets, by name.
    echo '!macro RemoveVst3Presets FOLDER'
    (cd "$windows_stage/presets/vst3" && ls | LC_ALL=C sort) | sed 's|.*|  Delete "${FOLDER}\\&"|'
    echo '!macroend'
    echo '!macro RemoveVst2Presets FOLDER'
    (cd "$windows_stage/presets/vst2" && ls | LC_ALL=C sort) | sed 's|.*|  Delete "${FOLDER}\\&"|'
    echo '!macroend'
} >"$uninstall_list"

windows_docs="$work/windows-docs"
mkdir -p "$windows_docs"
cp "$windows_stage"/{README.md,LICENSE,THIRD-PARTY-NOTICES.md,CHANGELOG.md} \
    "$windows_stage/resources/RobotoRegular-LICENSE.txt" "$windows_docs/"
estimated_kb=$(du -sk --apparent-size "$windows_stage" | cut -f1)
makensis -V2 -NOCD -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DDIST=$windows_stage" "-DDOCS=$windows_docs" \
    "-DVST3_PRESETS=$windows_stage/presets/vst3" "-DVST2_PRESETS=$windows_stage/presets/vst2" \
    "-DUNINSTALL_LIST=$uninstall_list" "-DESTIMATED_SIZE_KB=$estimated_kb" \
    "-DOUTFILE=$out/$setup" tools/packaging/quillon.nsi >"$work/makensis.log" 2>&1 ||
    { cat "$work/makensis.log" >&2; echo "makensis failed" >&2; exit 1; }
