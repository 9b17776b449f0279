#!/usr/bin/env bash
# Builds the static, position-independent zlib, libpng, libjpeg-turbo, FLAC, Ogg and Vorbis that the
# Linux plug-ins and tools link, so that a module needs none of them at load time (a plug-in is a
# guest in a host's process, and libjpeg.so.62, for one, is missing from other distributions).
# Debian ships these only as shared libraries or as static ones that cannot go into a shared object,
# so they are built once from Debian's own source packages, the versions whose headers the build
# compiles against, and kept in a cache outside every build tree:
#
#     ${QUILLON_LINUX_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-linux}
#
# (CMakeLists.txt computes the same folder). A stamp file records the recipe, the source versions and
# the compiler; a second run with nothing changed returns at once.
#
# Called by tools/install-deps.sh after the packages are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

prefix="${QUILLON_LINUX_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-linux}"
recipe=1    # raise when the build steps below change, so every cache is rebuilt
packages=(zlib libpng1.6 libjpeg-turbo libogg libvorbis flac)

. "$repo/tools/lib/debian-sources.sh"
quillon_enable_deb_src

sources=$(quillon_source_versions "${packages[@]}")
cc_version=$(gcc --version | head -n1)
stamp="recipe=$recipe sources=$sources compiler=$cc_version"
if [[ -f "$prefix/stamp" && "$(cat "$prefix/stamp")" == "$stamp" ]]; then
    exit 0
fi
echo "Building ${sources}as static PIC libraries into $prefix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
quillon_fetch_sources "${packages[@]}"

rm -rf "$prefix"
mkdir -p "$prefix/lib"
# Position-independent (they go into shared objects), and nothing of theirs exported from a module.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=ON
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_VISIBILITY_PRESET=hidden
        -DBUILD_SHARED_LIBS=OFF -Wno-dev)

build()    # build NAME SOURCE_DIR TARGETS... -- CMAKE_ARGS...
{
    local name=$1 src=$2
    shift 2
    local targets=()
    while [[ $1 != -- ]]; do targets+=("$1"); shift; done
    shift
    cmake -S "$src" -B "build-$name" "${common[@]}" "$@" >"build-$name.log"
    for t in "${targets[@]}"; do cmake --build "build-$name" --target "$t" >>"build-$name.log"; done
}

# zlib with its own configure script: Debian's source leaves out the Windows files its CMake file lists.
zlib_src=$(quillon_source_dir zlib)
(cd "$zlib_src" && CFLAGS="-O2 -fPIC -fvisibility=hidden" ./configure --static >../build-zlib.log &&
    make libz.a >>../build-zlib.log)
install -m 644 "$zlib_src/libz.a" "$prefix/lib/"

build png "$(quillon_source_dir libpng1.6)" png_static -- \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR=/usr/include -DZLIB_LIBRARY="$prefix/lib/libz.a"
install -m 644 build-png/libpng16.a "$prefix/lib/libpng16.a"

# No SIMD (no nasm needed; the plug-in decodes a few editor images).
build jpeg "$(quillon_source_dir libjpeg-turbo)" jpeg-static -- \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
install -m 644 build-jpeg/libjpeg.a "$prefix/lib/"

build ogg "$(quillon_source_dir libogg)" ogg -- -DINSTALL_DOCS=OFF
install -m 644 build-ogg/libogg.a "$prefix/lib/"

ogg_src=$(quillon_source_dir libogg)
build vorbis "$(quillon_source_dir libvorbis)" vorbis vorbisenc vorbisfile -- \
    -DOGG_INCLUDE_DIR="$PWD/$ogg_src/include;$PWD/build-ogg/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
install -m 644 build-vorbis/lib/libvorbis.a build-vorbis/lib/libvorbisenc.a build-vorbis/lib/libvorbisfile.a \
    "$prefix/lib/"

build flac "$(quillon_source_dir flac)" FLAC -- \
    -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF
install -m 644 build-flac/src/libFLAC/libFLAC.a "$prefix/lib/"

ls ./*.dsc | sed 's|^\./||' >"$prefix/built"
echo "$stamp" >"$prefix/stamp"
echo "Linux libraries ready in $prefix"
