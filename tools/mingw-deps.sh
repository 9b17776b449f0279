#!/usr/bin/env bash
# Cross-builds the static libpng and libjpeg-turbo that JUCE's image decoding needs in the Windows
# build. Debian ships neither for MinGW (only zlib, libz-mingw-w64-dev), so they are built once from
# Debian's own source packages (the current versions of the Linux libraries' sources), with the
# project's MinGW toolchain file, and kept in a cache outside every build tree:
#
#     ${QUILLON_MINGW_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-mingw}
#
# (cmake/toolchains/mingw-w64-x86_64.cmake computes the same folder). A stamp file records the recipe
# the source versions and the compiler; a second run with nothing changed returns at once.
#
# Called by `tools/install-deps.sh --windows` after the packages are installed; needs root or sudo
# only to add a deb-src entry the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

prefix="${QUILLON_MINGW_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-mingw}"
recipe=2    # raise when the build steps below change, so every cache is rebuilt

. "$repo/tools/lib/debian-sources.sh"
quillon_enable_deb_src

# The source versions apt would prefer now, and the compiler: a change of either rebuilds the cache.
# (The file "built" in the cache names the source packages actually built.)
sources=$(quillon_source_versions libpng1.6 libjpeg-turbo)
cc_version=$(x86_64-w64-mingw32-gcc-posix --version | head -n1)
stamp="recipe=$recipe sources=$sources compiler=$cc_version"
if [[ -f "$prefix/stamp" && "$(cat "$prefix/stamp")" == "$stamp" ]]; then
    exit 0
fi
echo "Cross-building ${sources}for MinGW into $prefix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
quillon_fetch_sources libpng1.6 libjpeg-turbo
png_src=$(quillon_source_dir libpng1.6)
jpeg_src=$(quillon_source_dir libjpeg-turbo)

rm -rf "$prefix"
toolchain="$repo/cmake/toolchains/mingw-w64-x86_64.cmake"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")

# libjpeg-turbo: static only, no SIMD (no nasm needed; decoding a few editor images).
cmake -S "$jpeg_src" -B build-jpeg "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    -Wno-dev >build-jpeg.log
cmake --build build-jpeg --target jpeg-static >>build-jpeg.log
mkdir -p "$prefix/lib" "$prefix/include"
install -m 644 build-jpeg/libjpeg.a "$prefix/lib/libjpeg.a"
install -m 644 "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" build-jpeg/jconfig.h \
    "$prefix/include/"
# JUCE defines JPEG_INTERNALS before including jpeglib.h, which then includes jpegint.h (not installed
# by the library's own install step).
install -m 644 "$jpeg_src/jpegint.h" "$prefix/include/"
# jconfig.h declares `boolean` (unsigned char, as Windows's rpcndr.h does) only when rpcndr.h has
# not been read. JUCE includes jpeglib.h inside a namespace of its own after the Windows headers and
# then names jpeglibNamespace::boolean, so in C++ the typedef must be there in any case (repeating
# a typedef of the same type is valid C++).
sed -i 's|^#ifndef __RPCNDR_H__ .*$|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)  /* C++: also inside a namespace */|' \
    "$prefix/include/jconfig.h"
grep -q 'defined(__cplusplus)' "$prefix/include/jconfig.h"

# libpng: static only, against MinGW's zlib.
cmake -S "$png_src" -B build-png "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
    >build-png.log
cmake --build build-png --target png_static >>build-png.log
install -m 644 build-png/libpng16.a "$prefix/lib/libpng.a"
install -m 644 "$png_src/png.h" "$png_src/pngconf.h" build-png/pnglibconf.h "$prefix/include/"

ls ./*.dsc | sed 's|^\./||' >"$prefix/built"
echo "$stamp" >"$prefix/stamp"
echo "MinGW libraries ready in $prefix"
