# The Windows version resource of the plug-in modules, generated from the identity in
# cmake/Identity.cmake. The script is generated on every platform (a Linux test checks its fields);
# the Windows build compiles it into each plug-in module.
#
# Version resource of the product:
#   fixed file version     major.minor.patch.0 of QUILLON_VERSION (1.1.0 -> 1,1,0,0)
#   fixed product version  0.0.0.0
#   language               US English (0x0409), code page 65001 (UTF-8)
#   strings                CompanyName, FileDescription (the product name), FileVersion and
#                          ProductVersion ("major.minor"), ProductName

string(REPLACE "." ";" _quillon_version_parts "${QUILLON_VERSION}")
list(GET _quillon_version_parts 0 _quillon_major)
list(GET _quillon_version_parts 1 _quillon_minor)
list(GET _quillon_version_parts 2 _quillon_patch)

set(QUILLON_RC_FILE_VERSION "${_quillon_major},${_quillon_minor},${_quillon_patch},0")
set(QUILLON_RC_PRODUCT_VERSION "0,0,0,0")
set(QUILLON_RC_VERSION_STRING "${_quillon_major}.${_quillon_minor}")
set(QUILLON_RC_LANGUAGE "0x0409")
set(QUILLON_RC_CODE_PAGE "65001")
set(QUILLON_RC_BLOCK "0409FDE9")   # language and code page in hexadecimal, as Windows looks them up

set(QUILLON_VERSION_RC "${CMAKE_BINARY_DIR}/generated/QuillonVersion.rc")
configure_file("${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in" "${QUILLON_VERSION_RC}" @ONLY)

if(WIN32)
    enable_language(RC)
endif()

# Windows files ready to copy to a Windows machine, refreshed by every build.
set(QUILLON_WINDOWS_DIST_DIR "${CMAKE_BINARY_DIR}/dist")

# Makes a Windows plug-in module out of a JUCE format target: the version resource compiled in, the
# plain module name (MinGW would otherwise prefix shared libraries with "lib"), and a copy in the
# dist folder: the VST2 module as Quillon.dll, the VST3 bundle folder as Quillon.vst3.
function(quillon_windows_plugin_module target)
    if(NOT WIN32 OR NOT TARGET ${target})
        return()
    endif()
    target_sources(${target} PRIVATE "${QUILLON_VERSION_RC}")
    set_target_properties(${target} PROPERTIES PREFIX "")

    # (A target of its own: CMake 3.25 adds build steps only to targets of the current folder.)
    get_target_property(kind ${target} JUCE_TARGET_KIND_STRING)
    if(kind STREQUAL "VST3")
        set(bundle "${QUILLON_WINDOWS_DIST_DIR}/${QUILLON_PRODUCT_NAME}.vst3")
        add_custom_target(${target}_dist ALL
            COMMAND "${CMAKE_COMMAND}" -E rm -rf "${bundle}"
            COMMAND "${CMAKE_COMMAND}" -E copy_directory
                "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>" "${bundle}"
            VERBATIM)
    else()
        add_custom_target(${target}_dist ALL
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUILLON_WINDOWS_DIST_DIR}"
            COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:${target}>" "${QUILLON_WINDOWS_DIST_DIR}/"
            VERBATIM)
    endif()
    add_dependencies(${target}_dist ${target})
endfunction()
