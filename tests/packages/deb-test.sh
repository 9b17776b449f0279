#!/usr/bin/env bash
# The .deb as a system administrator uses it: lintian finds no error, dpkg -i installs it, our
# validator and jalv load the modules from /usr/lib and lilv finds the LV2 bundle on its default path,
# then dpkg -r removes every path the package brought that was not there before.
#   deb-test.sh DEB VALIDATOR FORMATS_DIR LV2_URI
# Needs root (dpkg -i); exits 77, which CTest reports as skipped, without it.
set -euo pipefail
export LC_ALL=C
unset LV2_PATH
deb=$1
validator=$2
formats_dir=$3
uri=$4
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: installing the .deb with dpkg needs root; run the tests as root (as CI does) to include it"
    exit 77
fi
work=$(mktemp -d)
installed=0
cleanup()
{
    if ((installed)); then dpkg -r quillon >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/common.sh"

(cd "$(dirname "$deb")" && sha256sum --check --ignore-missing --strict SHA256SUMS) || fail "the .deb does not match SHA256SUMS"
grep -q " $(basename "$deb")\$" "$(dirname "$deb")/SHA256SUMS" || fail "SHA256SUMS does not list the .deb"

echo "== lintian =="
status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
((status == 0)) || fail "lintian reports errors"
echo "lintian: no error"

if dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null | grep -qv '^not-installed$'; then
    fail "a quillon package is on this machine already; remove it first (dpkg -r quillon)"
fi

# The package's paths, and which of them the machine has already (/usr, /usr/lib, ...).
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^\.\?$' | sort >"$work/contents"
while read -r path; do
    if [[ -e "$path" || -L "$path" ]]; then echo "$path"; fi
done <"$work/contents" >"$work/present"
for path in /usr/lib/vst3/Quillon.vst3 /usr/lib/lv2/Quillon.lv2 /usr/lib/vst/Quillon.so /usr/bin/Quillon \
    /usr/bin/quillon-render /usr/share/doc/quillon /usr/share/vst3/presets/Marrowfield/Quillon \
    /usr/share/vst/presets/Marrowfield/Quillon; do
    if grep -qx "$path" "$work/present"; then fail "$path exists already (installed some other way); remove it first"; fi
    grep -qx "$path" "$work/contents" || fail "the package has no $path"
done

echo "== dpkg -i =="
installed=1
dpkg -i "$deb"
dpkg -L quillon | grep -v '^/\.$' | sort >"$work/listed"
diff "$work/contents" "$work/listed" || fail "dpkg -L does not list what the package holds"
dpkg -s quillon | grep '^Depends:'
/usr/bin/quillon-render --help >/dev/null || fail "the installed quillon-render does not run"

HOME="$work/home" lv2_bundle_found "$uri" /usr/lib/lv2/Quillon.lv2
validate_installed "$formats_dir" "$validator" "$uri" \
    /usr/lib/vst3/Quillon.vst3 /usr/lib/lv2/Quillon.lv2 /usr/lib/vst/Quillon.so
ardour_scanners_find /usr/lib/vst3/Quillon.vst3 /usr/lib/vst/Quillon.so

echo "== dpkg -r =="
dpkg -r quillon
installed=0
left=$(comm -23 "$work/listed" "$work/present" | while read -r path; do
    if [[ -e "$path" || -L "$path" ]]; then echo "$path"; fi
done)
[[ -z "$left" ]] || fail "dpkg -r left: $left"
if dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null | grep -qv '^not-installed$'; then
    fail "dpkg still knows quillon: $(dpkg-query -W -f='${db:Status-Status}' quillon)"
fi
echo "dpkg -r removed all $(comm -23 "$work/listed" "$work/present" | wc -l) paths the package brought"
