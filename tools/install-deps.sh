#!/usr/bin/env bash
# Installs the Debian packages that building, the tools and the tests need.
# Idempotent: packages already present are skipped, so a second run is quick.
# Usage: tools/install-deps.sh [--windows] [--bench-peers]
#   --bench-peers  also Debian's LV2 delay plug-ins that tools/lv2-bench.sh --peers measures
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache git
    # JUCE from Debian, and the system libraries that replace its stripped bundled ones
    juce-modules-source juce-tools
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libgl-dev
    # VST2 interface header (free reimplementation)
    fst-dev
    # LV2 hosting and validation
    lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
    # real-window tests: drive the editors with the mouse and capture and compare screenshots
    xdotool imagemagick libxtst-dev x11-utils
    # a comma-decimal locale for the locale tests (generated below)
    locales
    # fuzzing (clang with its libFuzzer runtime) and the RealtimeSanitizer runtime for the test host
    clang libclang-rt-dev libclang-rt-19-dev
    # a real DAW for the host test (ardour7-lua, headless, with its plug-in scanners)
    ardour
    # the backtrace of a crash in the DAW test, to tell Ardour's own faults from a plug-in's
    gdb
    # artwork
    fonts-roboto-unhinted
    # release packages: the .deb's dependencies (dpkg-shlibdeps) and its check
    dpkg-dev lintian
)

# The benchmark's peers; no test needs them.
if [[ " $* " == *" --bench-peers "* ]]; then
    packages+=(swh-lv2 mda-lv2 calf-plugins zam-plugins invada-studio-plugins-lv2 x42-plugins lsp-plugins-lv2)
fi

windows=0
if [[ " $* " == *" --windows "* ]]; then
    windows=1
    packages+=(
        # MinGW-w64 cross compilers (the -posix thread variants: JUCE needs std::mutex) and binutils
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        # zlib for MinGW; libpng and libjpeg-turbo are cross-built from source by tools/mingw-deps.sh
        libz-mingw-w64-dev dpkg-dev
        # Wine runs the Windows tests (wine64 is the loader, wine the launcher scripts)
        wine wine64
        # the Windows release packages: the setup program (NSIS) and the zip
        nsis zip unzip
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    # jackd2 asks about realtime priority; preseed the answer so nothing prompts.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# de_DE.UTF-8: a locale whose decimal separator is a comma, which the locale tests switch to.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

# Static, position-independent codec libraries for the Linux modules (quick when present).
"$(dirname "$0")/linux-deps.sh"

if ((windows)); then
    # Static libpng and libjpeg-turbo for MinGW, built once into a cache (quick when present).
    "$(dirname "$0")/mingw-deps.sh"
fi
