# Every JUCE compile definition and the system libraries that replace the bundled ones Debian strips,
# in one INTERFACE target that all JUCE-based targets link.

add_library(quillon_juce_settings INTERFACE)

if(WIN32)
    # MinGW cross build: no pkg-config libraries. libpng and libjpeg-turbo are the static ones that
    # tools/mingw-deps.sh cross-builds (found through the toolchain's root path), zlib is Debian's
    # MinGW build. Nothing in the plug-in reads or writes FLAC or Ogg Vorbis, so they are left out.
    find_path(QUILLON_MINGW_INCLUDE_DIR NAMES png.h jpeglib.h REQUIRED
        DOC "libpng and libjpeg headers for MinGW (tools/mingw-deps.sh)")
    find_library(QUILLON_MINGW_PNG NAMES libpng.a REQUIRED)
    find_library(QUILLON_MINGW_JPEG NAMES libjpeg.a REQUIRED)
    find_library(QUILLON_MINGW_ZLIB NAMES libz.a REQUIRED)
    target_include_directories(quillon_juce_settings SYSTEM INTERFACE "${QUILLON_MINGW_INCLUDE_DIR}")
    target_link_libraries(quillon_juce_settings INTERFACE
        "${QUILLON_MINGW_PNG}" "${QUILLON_MINGW_JPEG}" "${QUILLON_MINGW_ZLIB}")
    target_compile_definitions(quillon_juce_settings INTERFACE
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DIRECT2D=0)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUILLON_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib flac vorbis vorbisenc vorbisfile ogg)
    target_link_libraries(quillon_juce_settings INTERFACE PkgConfig::QUILLON_SYSLIBS)
    target_compile_definitions(quillon_juce_settings INTERFACE
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_USE_XCURSOR=1)
endif()

target_compile_definitions(quillon_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0)
target_link_libraries(quillon_juce_settings INTERFACE juce::juce_recommended_config_flags)
