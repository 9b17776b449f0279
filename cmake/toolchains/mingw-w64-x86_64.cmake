# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 and running the results under Wine.
#
# The -posix thread variants of the compilers are required: the default -win32 variant has no
# std::mutex / std::thread, which JUCE needs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLON_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QUILLON_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLON_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUILLON_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${QUILLON_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${QUILLON_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Test programs run under Wine: a private prefix under the build folder, no debug chatter, no display
# (everything tested is headless), and no Mono/Gecko installers on the prefix's first start.
set(QUILLON_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(QUILLON_WINE_ENV env WINEPREFIX=${QUILLON_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    DISPLAY= WAYLAND_DISPLAY=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLON_WINE_ENV} wine)

# The static libpng and libjpeg-turbo that tools/mingw-deps.sh cross-builds from Debian's sources,
# in a cache outside the build trees (the same default as the script).
if(DEFINED ENV{QUILLON_MINGW_PREFIX})
    set(QUILLON_MINGW_PREFIX "$ENV{QUILLON_MINGW_PREFIX}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(QUILLON_MINGW_PREFIX "$ENV{XDG_CACHE_HOME}/quillon-mingw")
else()
    set(QUILLON_MINGW_PREFIX "$ENV{HOME}/.cache/quillon-mingw")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_MINGW_TRIPLE} "${QUILLON_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE package is found on the build machine, past the root-path rules above: its CMake code
# and module sources are platform-neutral, and its juceaide (a Linux program) runs here as it is.
if(NOT DEFINED JUCE_DIR)
    set(JUCE_DIR "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-7.0.5"
        CACHE PATH "Debian's JUCE CMake package folder")
endif()
