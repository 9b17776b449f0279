#!/usr/bin/env bash
# Makes the Linux release packages from the release build (building it first if it is missing):
#   Quillon-<version>-linux-x86_64.tar.gz  the modules in the hosts' layout, install.sh, uninstall.sh,
#                                          README, LICENSE, CHANGELOG and the third-party notices
#   quillon_<version>_amd64.deb            /usr/lib/vst3, /usr/lib/lv2, /usr/lib/vst, /usr/bin, the
#                                          presets in /usr/share/vst3/presets and /usr/share/vst/presets
#                                          (Marrowfield/Quillon) and /usr/share/doc/quillon; Depends
#                                          from dpkg-shlibdeps
#   Quillon-<version>-windows-x64.zip      Quillon.dll, Quillon.vst3, README, LICENSE, CHANGELOG and
#                                          the notices, from the Windows build
#   Quillon-<version>-windows-x64-setup.exe  the Windows setup program (NSIS, tools/packaging/quillon.nsi)
#   SHA256SUMS                             over all of them
# The version is QUILLON_VERSION from cmake/Identity.cmake. A build that is missing is made first.
#
# Usage: tools/package.sh [--build DIR] [--windows-build DIR] [--only linux|windows] [--out DIR]
#   defaults: build/release, build/windows, both, build/packages
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=build/release
windows_build=build/windows
out=build/packages
only=""
usage="usage: $0 [--build DIR] [--windows-build DIR] [--only linux|windows] [--out DIR]"
while (($# > 0)); do
    case "$1" in
        --build) build="${2:?--build needs a folder}"; shift 2 ;;
        --windows-build) windows_build="${2:?--windows-build needs a folder}"; shift 2 ;;
        --only) only="${2:?--only needs linux or windows}"; shift 2 ;;
        --out) out="${2:?--out needs a folder}"; shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
case "$only" in
    "" | linux | windows) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
make_linux=1 make_windows=1
[[ "$only" == windows ]] && make_linux=0
[[ "$only" == linux ]] && make_windows=0
umask 022

version=$(sed -n 's/^set(QUILLON_VERSION "\([^"]*\)").*/\1/p' cmake/Identity.cmake)
if [[ ! "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "cannot read QUILLON_VERSION from cmake/Identity.cmake" >&2
    exit 1
fi
tarball="Quillon-$version-linux-x86_64.tar.gz"
deb="quillon_${version}_amd64.deb"
zip="Quillon-$version-windows-x64.zip"
setup="Quillon-$version-windows-x64-setup.exe"
# Archive times: the commit's, so that the same tree gives the same archive.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"
rm -f "$out/$tarball" "$out/$deb" "$out/$zip" "$out/$setup" "$out/SHA256SUMS"
made=()
if ((make_linux)); then
    . tools/packaging/linux-packages.sh
    made+=("$tarball" "$deb")
fi
if ((make_windows)); then
    . tools/packaging/windows-packages.sh
    made+=("$zip" "$setup")
fi

#---------------------------------------------------------------------------------------------------
(cd "$out" && sha256sum "${made[@]}" >SHA256SUMS)
echo
echo "== Packages in $out =="
(cd "$out" && ls -l "${made[@]}" SHA256SUMS | awk '{ printf "  %-42s %10d bytes\n", $9, $5 }')
