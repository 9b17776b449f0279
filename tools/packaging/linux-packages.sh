# The Linux packages, sourced by tools/package.sh (which sets version, epoch, work, build, out, tarball
# and deb): the tarball and the .deb, from the release build's own install rules.

# The modules and programs, installed by the build's own install rules into a staging folder.
stage_install()
{
    rm -rf "$work/install"
    cmake --install "$build" --prefix "$work/install" >"$work/install.log" 2>&1
}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    if [[ "$build" != build/release ]]; then
        echo "no build in $build" >&2
        exit 1
    fi
    echo "== Building the release configuration =="
    cmake --preset release
    cmake --build --preset release
fi
if ! stage_install; then
    echo "== Building the plug-ins and quillon-render in $build =="
    cmake --build "$build" --target Quillon_VST3 Quillon_LV2 Quillon_VST Quillon_Standalone quillon_render \
        quillon_preset_file_set
    stage_install || { cat "$work/install.log" >&2; exit 1; }
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
installed="$work/install"
vst3="$installed/$(cache_value QUILLON_INSTALL_VST3_DIR)/Quillon.vst3"
lv2="$installed/$(cache_value QUILLON_INSTALL_LV2_DIR)/Quillon.lv2"
vst="$installed/$(cache_value QUILLON_INSTALL_VST_DIR)/Quillon.so"
bin="$installed/$(cache_value QUILLON_INSTALL_BIN_DIR)"
vst3_presets="$installed/$(cache_value QUILLON_INSTALL_VST3_PRESET_DIR)"
vst2_presets="$installed/$(cache_value QUILLON_INSTALL_VST2_PRESET_DIR)"
for part in "$vst3" "$lv2" "$vst" "$bin/Quillon" "$bin/quillon-render" "$vst3_presets" "$vst2_presets"; do
    [[ -e "$part" ]] || { echo "the build installed no $part" >&2; exit 1; }
done

# Copies the modules and programs into the layout under $1: VST3 VST2 LV2 BIN folders in that order,
# then the factory presets' VST3 and VST2 files into the folders $5 and $6.
place_modules()
{
    mkdir -p "$1" "$2" "$3" "$4" "$5" "$6"
    cp -R "$vst3" "$1/"
    cp "$vst" "$2/"
    cp -R "$lv2" "$3/"
    cp "$bin/Quillon" "$bin/quillon-render" "$4/"
    cp "$vst3_presets"/*.vstpreset "$5/"
    cp "$vst2_presets"/*.fxp "$6/"
    # No symbol table or debugging sections: hosts need only the dynamic symbols.
    find "$1" "$2" "$3" "$4" -type f \( -name '*.so' -o -name Quillon -o -name quillon-render \) \
        -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
}


#---------------------------------------------------------------------------------------------------
echo "== $tarball =="
top="$work/tar/Quillon-$version-linux-x86_64"
place_modules "$top/vst3" "$top/vst" "$top/lv2" "$top/bin" "$top/presets/vst3/Quillon" "$top/presets/vst/Quillon"
cp tools/packaging/install.sh tools/packaging/uninstall.sh tools/packaging/layout.sh "$top/"
cp README.md LICENSE THIRD-PARTY-NOTICES.md CHANGELOG.md "$top/"
mkdir "$top/resources"
cp resources/RobotoRegular-LICENSE.txt "$top/resources/"
chmod -R u+w,go-w,a+rX "$top"
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner -C "$work/tar" \
    -cf - "Quillon-$version-linux-x86_64" | gzip -9n >"$out/$tarball"

#---------------------------------------------------------------------------------------------------
echo "== $deb =="
root="$work/deb"
place_modules "$root/usr/lib/vst3" "$root/usr/lib/vst" "$root/usr/lib/lv2" "$root/usr/bin" \
    "$root/usr/share/vst3/presets/Marrowfield/Quillon" "$root/usr/share/vst/presets/Marrowfield/Quillon"
doc="$root/usr/share/doc/quillon"
mkdir -p "$doc" "$root/DEBIAN"
cp README.md THIRD-PARTY-NOTICES.md "$doc/"
# changelog.gz in Debian's format (a native package's), from this version's entry in CHANGELOG.md.
{
    echo "quillon ($version) unstable; urgency=medium"
    echo
    # Each item rewrapped to Debian's 80 columns.
    awk -v version="$version" '
        function flush(    n, i, words, line) {
            n = split(item, words, " ")
            line = "  *"
            for (i = 1; i <= n; i++) {
                if (length(line) + 1 + length(words[i]) > 79) { print line; line = "   " }
                line = line " " words[i]
            }
            if (n > 0) print line
            item = ""
        }
        /^## / { flush(); inside = index($0, "## " version) == 1; next }
        inside && /^- / { flush(); item = substr($0, 3); next }
        inside && /^  [^ ]/ { item = item " " substr($0, 3) }
        END { flush() }' CHANGELOG.md
    echo
    echo " -- Marrowfield <quillon@marrowfield.example>  $(LC_ALL=C date -u -R -d "@$epoch")"
} >"$work/changelog"
if ! grep -q '^  \* ' "$work/changelog"; then
    echo "CHANGELOG.md has no entry for $version" >&2
    exit 1
fi
gzip -9n <"$work/changelog" >"$doc/changelog.gz"

# The codec libraries are compiled into the modules on purpose: a plug-in is a guest in a host's
# process and must not depend on, or clash with, the host's own copies.
mkdir -p "$root/usr/share/lintian/overrides"
cat >"$root/usr/share/lintian/overrides/quillon" <<EOF
# The plug-in modules carry their own zlib and libpng (position-independent, symbols hidden) so that
# they load in any host on any distribution without sharing the host's copies.
quillon: embedded-library libpng [*]
quillon: embedded-library zlib [*]
EOF

# Machine-readable copyright: the paragraphs of tools/packaging/copyright.in, then the text of each
# license that Debian does not carry in /usr/share/common-licenses, from THIRD-PARTY-NOTICES.md.
license_paragraph() # LICENSE-NAME "## SECTION HEADING"
{
    echo
    echo "License: $1"
    awk -v heading="$2" '
        $0 == heading { inside = 1; next }
        inside && /^## / { exit }
        inside && !/^```/ { lines[n++] = $0 }
        END {
            first = 0; while (first < n && lines[first] ~ /^[ \t]*$/) first++
            last = n - 1; while (last >= first && lines[last] ~ /^[ \t]*$/) last--
            for (i = first; i <= last; i++) {
                line = lines[i]; sub(/[ \t]+$/, "", line)
                print (line == "" ? " ." : " " line)
            }
        }' THIRD-PARTY-NOTICES.md
}
{
    cat tools/packaging/copyright.in
    license_paragraph Zlib "## zlib"
    license_paragraph Libpng "## libpng"
    license_paragraph libjpeg-turbo "## libjpeg-turbo"
    license_paragraph BSD-3-clause-flac "## libFLAC"
    license_paragraph BSD-3-clause-ogg "## libogg"
    license_paragraph BSD-3-clause-vorbis "## libvorbis"
    license_paragraph ISC "## ISC (JUCE core modules, LV2)"
} >"$doc/copyright"
for license in Zlib Libpng libjpeg-turbo BSD-3-clause-flac BSD-3-clause-ogg BSD-3-clause-vorbis ISC; do
    if [[ $(grep -A1 -x "License: $license" "$doc/copyright" | tail -n1) != " "?* ]]; then
        echo "no text for the license $license in THIRD-PARTY-NOTICES.md" >&2
        exit 1
    fi
done

# The libraries the modules need from the system, with the versions their symbols ask for.
mkdir -p "$work/shlibs/debian"
printf 'Source: quillon\n\nPackage: quillon\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
mapfile -t elf_files < <(cd "$root" && find usr/lib usr/bin -type f \( -name '*.so' -o -path 'usr/bin/*' \) | sort)
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elf_files[@]/#/-e$root/}" 2>"$work/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; exit 1; }
[[ -n "$depends" ]] || { echo "dpkg-shlibdeps found no dependencies" >&2; cat "$work/shlibdeps.log" >&2; exit 1; }

installed_size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<EOF
Package: quillon
Version: $version
Architecture: amd64
Maintainer: Marrowfield <quillon@marrowfield.example>
Installed-Size: $installed_size
Depends: $depends
Section: sound
Priority: optional
Homepage: https://www.marrowfield.example
Description: stereo tape-delay audio plug-in (VST3, LV2, VST2, standalone)
 Quillon is a stereo tape-delay effect: echoes that bend in pitch when the
 delay time changes, low-cut and high-cut filters in the feedback loop,
 ping-pong, and delay times set freely or locked to the host's tempo. Every
 control can be learnt by a MIDI controller.
 .
 This package contains the VST3, LV2 and VST2 plug-ins, the standalone
 application and quillon-render, which runs audio files through the effect.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
chmod -R u+w,go-w,a+rX "$root"
find "$root" -exec touch -h -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$deb" >/dev/null
