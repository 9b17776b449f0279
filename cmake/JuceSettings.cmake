# Every JUCE compile definition and the system libraries that replace the bundled ones Debian strips,
# in one INTERFACE target that all JUCE-based targets link.

add_library(quillon_juce_settings INTERFACE)

# Linux modules that load on any current desktop distribution: the image and audio codec libraries
# are linked in from the static, position-independent builds of tools/linux-deps.sh (compiled from
# the sources of the very versions whose headers the build reads, so the compile lines stay as they
# are), with libstdc++ and libgcc, and none of their symbols exported. What is left to load is glibc,
# FreeType and, for the Standalone, ALSA; JUCE opens X11, JACK and the rest with dlopen.
# Sanitizer builds keep the shared system libraries, which their runtimes expect.
if(QUILLON_SANITIZER STREQUAL "")
    set(quillon_self_contained_default ON)
else()
    set(quillon_self_contained_default OFF)
endif()
option(QUILLON_SELF_CONTAINED "Link the codec libraries, libstdc++ and libgcc statically into the Linux modules"
    ${quillon_self_contained_default})

function(quillon_link_self_contained)
    if(DEFINED ENV{QUILLON_LINUX_PREFIX})
        set(prefix "$ENV{QUILLON_LINUX_PREFIX}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(prefix "$ENV{XDG_CACHE_HOME}/quillon-linux")
    else()
        set(prefix "$ENV{HOME}/.cache/quillon-linux")
    endif()
    set(archives)
    # In link order: each library before the ones it uses.
    foreach(lib vorbisenc vorbisfile vorbis ogg FLAC png16 jpeg z)
        find_library(QUILLON_STATIC_${lib} NAMES lib${lib}.a PATHS "${prefix}/lib" NO_DEFAULT_PATH)
        if(NOT QUILLON_STATIC_${lib})
            message(FATAL_ERROR "lib${lib}.a is not in ${prefix}/lib: run tools/install-deps.sh (it runs "
                "tools/linux-deps.sh), or configure with -DQUILLON_SELF_CONTAINED=OFF")
        endif()
        list(APPEND archives "${QUILLON_STATIC_${lib}}")
    endforeach()
    # The headers and compile flags stay pkg-config's; only what is linked changes. JUCE's own image
    # libraries target links the same archives.
    set_property(TARGET PkgConfig::QUILLON_SYSLIBS PROPERTY INTERFACE_LINK_LIBRARIES ${archives} m)
    set_property(TARGET pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTY INTERFACE_LINK_LIBRARIES
        "${QUILLON_STATIC_png16}" "${QUILLON_STATIC_jpeg}" "${QUILLON_STATIC_z}" m)
    target_link_options(quillon_juce_settings INTERFACE
        -static-libstdc++ -static-libgcc LINKER:--exclude-libs,ALL)
    # What the static libstdc++ asks of a newer glibc than the modules may need (GlibcCompat.cpp),
    # linked as an object so that it is there whatever order the archives come in.
    add_library(quillon_glibc_compat OBJECT "${PROJECT_SOURCE_DIR}/processor/GlibcCompat.cpp")
    set_target_properties(quillon_glibc_compat PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(quillon_juce_settings INTERFACE $<TARGET_OBJECTS:quillon_glibc_compat>)
endfunction()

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
    if(QUILLON_SELF_CONTAINED)
        quillon_link_self_contained()
    endif()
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
