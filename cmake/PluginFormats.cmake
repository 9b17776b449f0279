# The plug-in formats of the one shared-code target and what each shows hosts beyond what
# juce_add_plugin takes, all from the identity in cmake/Identity.cmake. processor/CMakeLists.txt
# includes this file before juce_add_plugin and calls quillon_configure_plugin_formats(<target>) after.
#
#   VST2        JUCE's wrapper against fst (Debian's fst-dev), behind our own entry point and
#               dispatcher (plugin/vst2/Vst2Front.cpp); the module exports VSTPluginMain only.
#   VST3        category "Fx|Delay" (juce_add_plugin's VST3_CATEGORIES).
#   LV2         the URI QUILLON_LV2_URI, and the class lv2:DelayPlugin added to the generated manifest.
#   Standalone  JUCE's standalone application.
#
# Installation (cmake --install, tools/main.sh): per user by default, with the install prefix at the
# home folder: ~/.vst3, ~/.lv2, ~/.vst and ~/.local/bin. QUILLON_INSTALL_SYSTEM_WIDE switches to the
# system layout under the prefix (/usr/local by default): lib/vst3, lib/lv2, lib/vst and bin.
# The factory presets (tools/presets): VST3 files in the VST3 preset folder's Marrowfield/Quillon
# (~/.vst3/presets, or share/vst3/presets under the prefix), VST2 files in the same layout under
# ~/.vst/presets (share/vst/presets); the LV2 presets live inside the bundle.

# fst's folder holds only its three headers, so it goes on the include path by itself; a two-file
# folder of ours gives JUCE the pluginterfaces/vst2.x names it includes.
set(QUILLON_FST_INCLUDE_DIR "/usr/include/pluginterfaces/fst" CACHE PATH "Folder of fst's VST2 headers (fst-dev)")

if(NOT TARGET juce_vst2_sdk)
    juce_set_vst2_sdk_path("${PROJECT_SOURCE_DIR}/plugin/vst2/sdk")
    set_property(TARGET juce_vst2_sdk APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${QUILLON_FST_INCLUDE_DIR}")
endif()

# Debian's JUCE sets JucePlugin_LV2URI to the plug-in name before it reads juce_add_plugin's LV2URI,
# so the URI is defined here. VST2 hosts read the version as the decimal QUILLON_VST2_VERSION (110),
# both in the AEffect and from effGetVendorVersion; JUCE's wrapper takes the AEffect's from
# JucePlugin_VSTChunkStructureVersion.
#
# Parameters: VST2, VST3 and AAX hosts identify them by index ("0" to "8"), as they always have;
# JUCE_FORCE_USE_LEGACY_PARAM_IDS keeps VST3 and AAX on the index. LV2 names each parameter by its
# string identifier in the TTL, which must start with a letter.
target_compile_definitions(quillon_juce_settings INTERFACE
    "JucePlugin_LV2URI=\"${QUILLON_LV2_URI}\""
    JucePlugin_VSTChunkStructureVersion=${QUILLON_VST2_VERSION}
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=1)

# The folders are global (internal cache entries) so that the tools install beside the Standalone.
option(QUILLON_INSTALL_SYSTEM_WIDE "Install into the system layout under the prefix instead of the home folder" OFF)

if(QUILLON_INSTALL_SYSTEM_WIDE)
    set(QUILLON_INSTALL_VST3_DIR "lib/vst3" CACHE INTERNAL "")
    set(QUILLON_INSTALL_LV2_DIR "lib/lv2" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST_DIR "lib/vst" CACHE INTERNAL "")
    set(QUILLON_INSTALL_BIN_DIR "bin" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST3_PRESET_DIR "share/vst3/presets/${QUILLON_COMPANY_NAME}/${QUILLON_PRODUCT_NAME}" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST2_PRESET_DIR "share/vst/presets/${QUILLON_COMPANY_NAME}/${QUILLON_PRODUCT_NAME}" CACHE INTERNAL "")
else()
    if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
        set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix" FORCE)
    endif()
    set(QUILLON_INSTALL_VST3_DIR ".vst3" CACHE INTERNAL "")
    set(QUILLON_INSTALL_LV2_DIR ".lv2" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST_DIR ".vst" CACHE INTERNAL "")
    set(QUILLON_INSTALL_BIN_DIR ".local/bin" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST3_PRESET_DIR ".vst3/presets/${QUILLON_COMPANY_NAME}/${QUILLON_PRODUCT_NAME}" CACHE INTERNAL "")
    set(QUILLON_INSTALL_VST2_PRESET_DIR ".vst/presets/${QUILLON_COMPANY_NAME}/${QUILLON_PRODUCT_NAME}" CACHE INTERNAL "")
endif()

# Tells whoever installs where a format went (tools/main.sh prints these lines).
function(_quillon_report_install label destination name)
    install(CODE "message(STATUS \"Installed Quillon ${label}: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")")
endfunction()

function(quillon_configure_plugin_formats target)
    set(vst2_dir "${PROJECT_SOURCE_DIR}/plugin/vst2")

    if(TARGET ${target}_VST)
        # JUCE's VSTPluginMain is renamed; ours (in the front) calls it and takes the exported name.
        target_sources(${target}_VST PRIVATE "${vst2_dir}/Vst2Front.cpp")
        target_compile_definitions(${target}_VST PRIVATE VSTPluginMain=quillonJuceVstPluginMain)
        set_source_files_properties("${vst2_dir}/Vst2Front.cpp" PROPERTIES
            COMPILE_OPTIONS "$<TARGET_PROPERTY:quillon_warnings,INTERFACE_COMPILE_OPTIONS>")
        # fst's header carries #warning notes to its own authors, printed by every file that includes
        # it; GCC 12 ignores diagnostic pragmas for them, so the two files that include fst (JUCE's
        # wrapper and our front) get -Wno-cpp, which silences #warning directives and nothing else.
        # fst's deprecation marks are switched off in plugin/vst2/sdk.
        if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            get_target_property(juce_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
            set_property(SOURCE
                "${juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp"
                "${vst2_dir}/Vst2Front.cpp"
                APPEND PROPERTY COMPILE_OPTIONS -Wno-cpp)
        endif()
        set_target_properties(${target}_VST PROPERTIES PREFIX "")

        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            target_link_options(${target}_VST PRIVATE "LINKER:--version-script=${vst2_dir}/exports.map")
            set_property(TARGET ${target}_VST APPEND PROPERTY LINK_DEPENDS "${vst2_dir}/exports.map")
        elseif(WIN32)
            # JUCE's VST2 client declares its (renamed) entry point __declspec (dllexport), which
            # MinGW's linker exports whatever it is told. In that one translation unit the word
            # dllexport names a harmless attribute instead, so only our entry point is exported.
            get_target_property(juce_modules juce::juce_core INTERFACE_JUCE_MODULE_PATH)
            set_property(SOURCE "${juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp"
                TARGET_DIRECTORY ${target}_VST APPEND PROPERTY COMPILE_DEFINITIONS "dllexport=__used__")
        endif()

        install(TARGETS ${target}_VST
            LIBRARY DESTINATION "${QUILLON_INSTALL_VST_DIR}"
            RUNTIME DESTINATION "${QUILLON_INSTALL_VST_DIR}")
        _quillon_report_install("VST2" "${QUILLON_INSTALL_VST_DIR}" "$<TARGET_FILE_NAME:${target}_VST>")
    endif()

    # Linux modules export their entry points only (the engine and template instantiations would
    # otherwise be visible to, and interposable by, whatever else the host has loaded).
    foreach(format VST3 LV2)
        string(TOLOWER "${format}" format_dir)
        if(TARGET ${target}_${format} AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
            set(map "${PROJECT_SOURCE_DIR}/plugin/${format_dir}/exports.map")
            target_link_options(${target}_${format} PRIVATE "LINKER:--version-script=${map}")
            set_property(TARGET ${target}_${format} APPEND PROPERTY LINK_DEPENDS "${map}")
        endif()
    endforeach()

    if(TARGET ${target}_VST3)
        install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION "${QUILLON_INSTALL_VST3_DIR}" USE_SOURCE_PERMISSIONS)
        _quillon_report_install("VST3" "${QUILLON_INSTALL_VST3_DIR}" "${QUILLON_PRODUCT_NAME}.vst3")
    endif()

    if(TARGET ${target}_LV2)
        # Our entry points in front of JUCE's (plugin/lv2/Lv2Front.cpp): the parameters become input
        # control ports numbered after JUCE's own ports, which for the stereo buses are audio 0-3,
        # control input 4, notify output 5, latency 6, free-wheeling 7, enabled 8. JUCE's renamed
        # entry points stay inside the module (plugin/lv2/exports.map, above).
        set(lv2_dir "${PROJECT_SOURCE_DIR}/plugin/lv2")
        set(lv2_control_input_port 4)
        set(lv2_notify_output_port 5)
        set(lv2_first_parameter_port 9)
        target_sources(${target}_LV2 PRIVATE "${lv2_dir}/Lv2Front.cpp")
        target_compile_definitions(${target}_LV2 PRIVATE
            lv2_descriptor=quillonJuceLv2Descriptor
            lv2ui_descriptor=quillonJuceLv2UiDescriptor
            QUILLON_LV2_CONTROL_INPUT_PORT=${lv2_control_input_port}
            QUILLON_LV2_NOTIFY_OUTPUT_PORT=${lv2_notify_output_port}
            QUILLON_LV2_FIRST_PARAMETER_PORT=${lv2_first_parameter_port})
        set_source_files_properties("${lv2_dir}/Lv2Front.cpp" PROPERTIES
            COMPILE_OPTIONS "$<TARGET_PROPERTY:quillon_warnings,INTERFACE_COMPILE_OPTIONS>")

        # Run after JUCE's step that writes the bundle's TTL files.
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND "${CMAKE_COMMAND}"
                "-DMANIFEST=$<TARGET_FILE_DIR:${target}_LV2>/manifest.ttl"
                "-DURI=${QUILLON_LV2_URI}"
                "-DCLASS=${QUILLON_LV2_CLASS}"
                -P "${PROJECT_SOURCE_DIR}/cmake/Lv2PluginClass.cmake"
            COMMAND "${CMAKE_COMMAND}"
                "-DTTL=$<TARGET_FILE_DIR:${target}_LV2>/dsp.ttl"
                "-DFIRST_PORT=${lv2_first_parameter_port}"
                "-DCONTROL_INPUT_PORT=${lv2_control_input_port}"
                "-DNOTIFY_OUTPUT_PORT=${lv2_notify_output_port}"
                "-DCOUNT=9" # the parameters of processor/Parameters.h
                -P "${PROJECT_SOURCE_DIR}/cmake/Lv2ControlPorts.cmake"
            VERBATIM)
        # The factory presets (tools/presets): presets.ttl, listed in the manifest just written.
        # The generator is a tool of the build machine; a cross build has no LV2 bundle.
        if(NOT CMAKE_CROSSCOMPILING)
            add_dependencies(${target}_LV2 quillon_preset_files)
            add_custom_command(TARGET ${target}_LV2 POST_BUILD
                COMMAND quillon_preset_files --lv2 "$<TARGET_FILE_DIR:${target}_LV2>" --lv2-uri "${QUILLON_LV2_URI}"
                VERBATIM)
        endif()
        install(DIRECTORY "$<TARGET_FILE_DIR:${target}_LV2>"
            DESTINATION "${QUILLON_INSTALL_LV2_DIR}" USE_SOURCE_PERMISSIONS)
        _quillon_report_install("LV2" "${QUILLON_INSTALL_LV2_DIR}" "${QUILLON_PRODUCT_NAME}.lv2")
    endif()

    if(TARGET ${target}_Standalone)
        install(TARGETS ${target}_Standalone RUNTIME DESTINATION "${QUILLON_INSTALL_BIN_DIR}")
        _quillon_report_install("Standalone" "${QUILLON_INSTALL_BIN_DIR}" "$<TARGET_FILE_NAME:${target}_Standalone>")
    endif()
endfunction()
