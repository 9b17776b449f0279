#!/usr/bin/env bash
# The Linux release archive as a musician uses it: unpacked, install.sh into a HOME that already has
# other files, the installed VST3, LV2 and VST2 loaded from there, then uninstall.sh, which must leave
# the HOME exactly as it was. The same for --prefix, whose folders it creates and removes.
#   tarball-test.sh TARBALL VALIDATOR FORMATS_DIR LV2_URI
set -euo pipefail
export LC_ALL=C
unset LV2_PATH
tarball=$1
validator=$2
formats_dir=$3
uri=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/common.sh"

(cd "$(dirname "$tarball")" && sha256sum --check --ignore-missing --strict SHA256SUMS) ||
    fail "the archive does not match SHA256SUMS"
grep -q " $(basename "$tarball")\$" "$(dirname "$tarball")/SHA256SUMS" || fail "SHA256SUMS does not list the archive"

tar -xzf "$tarball" -C "$work"
top="$work/$(basename "$tarball" .tar.gz)"
for file in install.sh uninstall.sh README.md LICENSE THIRD-PARTY-NOTICES.md CHANGELOG.md \
    resources/RobotoRegular-LICENSE.txt vst3/Quillon.vst3/Contents/x86_64-linux/Quillon.so \
    lv2/Quillon.lv2/manifest.ttl lv2/Quillon.lv2/libQuillon.so lv2/Quillon.lv2/presets.ttl vst/Quillon.so \
    bin/Quillon bin/quillon-render "presets/vst3/Quillon/Dub Echo.vstpreset" "presets/vst/Quillon/Dub Echo.fxp"; do
    [[ -f "$top/$file" ]] || fail "the archive has no $file"
done

# A HOME with another LV2 bundle in ~/.lv2 and other files in ~/.local; no ~/.vst3, ~/.vst or ~/.local/bin.
home="$work/home"
mkdir -p "$home/.lv2/other.lv2" "$home/.local/share/other-app"
echo '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .' >"$home/.lv2/other.lv2/manifest.ttl"
echo "volume=3" >"$home/.local/share/other-app/settings"
# Every path with its kind, mode and, for files, contents.
snapshot()
{
    (cd "$1" && { find . -printf '%y %m %p\n'; find . -type f -exec sha256sum {} +; } | sort)
}
paths() { sed -n 's/^[dfl] [0-9]* \.\///p' "$1" | sort; }
snapshot "$home" >"$work/before"

echo "== install.sh =="
HOME="$home" "$top/install.sh"
for item in vst3/Quillon.vst3:.vst3/Quillon.vst3 lv2/Quillon.lv2:.lv2/Quillon.lv2 vst/Quillon.so:.vst/Quillon.so \
    bin/Quillon:.local/bin/Quillon bin/quillon-render:.local/bin/quillon-render \
    presets/vst3/Quillon:.vst3/presets/Marrowfield/Quillon presets/vst/Quillon:.vst/presets/Marrowfield/Quillon; do
    diff -r "$top/${item%%:*}" "$home/${item#*:}" >/dev/null || fail "~/${item#*:} is not the archive's ${item%%:*}"
done
[[ -x "$home/.local/bin/Quillon" && -x "$home/.local/bin/quillon-render" ]] || fail "the programs are not executable"
"$home/.local/bin/quillon-render" --help >/dev/null || fail "the installed quillon-render does not run"

# Nothing else changed: what was there is unchanged, and every new path is an installed copy, a folder
# that had to be made for one, or install.sh's record.
snapshot "$home" >"$work/installed"
missing=$(comm -23 "$work/before" "$work/installed")
[[ -z "$missing" ]] || fail "install.sh changed what was there: $missing"
unexpected=$(comm -13 <(paths "$work/before") <(paths "$work/installed") |
    grep -Ev '^(\.vst3|\.vst|\.local/bin|\.local/share/quillon|\.local/share/quillon/quillon-install\.txt)$' |
    grep -Ev '^(\.vst3|\.vst)/presets(/Marrowfield)?$' |
    grep -Ev '^(\.vst3/Quillon\.vst3|\.lv2/Quillon\.lv2|\.vst/Quillon\.so|\.local/bin/Quillon|\.local/bin/quillon-render)(/|$)' |
    grep -Ev '^(\.vst3|\.vst)/presets/Marrowfield/Quillon(/|$)' || true)
[[ -z "$unexpected" ]] || fail "install.sh made more than the copies: $unexpected"

HOME="$home" lv2_bundle_found "$uri" "$home/.lv2/Quillon.lv2"
validate_installed "$formats_dir" "$validator" "$uri" \
    "$home/.vst3/Quillon.vst3" "$home/.lv2/Quillon.lv2" "$home/.vst/Quillon.so"
ardour_scanners_find "$home/.vst3/Quillon.vst3" "$home/.vst/Quillon.so"

echo "== install.sh again (replaces its copies), then uninstall.sh =="
HOME="$home" "$top/install.sh" >/dev/null
HOME="$home" "$top/uninstall.sh"
snapshot "$home" >"$work/after"
diff "$work/before" "$work/after" || fail "the HOME after uninstall.sh differs from the HOME before install.sh"
echo "uninstall.sh left the HOME as it was"

echo "== --prefix =="
prefix="$work/some/prefix"
"$top/install.sh" --prefix "$prefix" >/dev/null
for path in lib/vst3/Quillon.vst3/Contents/x86_64-linux/Quillon.so lib/lv2/Quillon.lv2/manifest.ttl \
    lib/vst/Quillon.so bin/Quillon bin/quillon-render share/quillon/quillon-install.txt \
    "share/vst3/presets/Marrowfield/Quillon/Dub Echo.vstpreset" "share/vst/presets/Marrowfield/Quillon/Dub Echo.fxp"; do
    [[ -f "$prefix/$path" ]] || fail "install.sh --prefix did not install $path"
done
"$top/uninstall.sh" --prefix "$prefix"
[[ ! -e "$work/some" ]] || fail "uninstall.sh --prefix left $(cd "$work" && find some)"
echo "install.sh and uninstall.sh --prefix: installed into the system layout, removed every folder they made"
