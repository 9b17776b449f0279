# Adds the plug-in's LV2 class to the manifest that JUCE's LV2 helper has just written (JUCE names
# every effect only lv2:Plugin). Run as: cmake -DMANIFEST=<manifest.ttl> -DURI=<plug-in URI>
# -DCLASS=<class, e.g. lv2:DelayPlugin> -P Lv2PluginClass.cmake

foreach(var MANIFEST URI CLASS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "Lv2PluginClass.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ "${MANIFEST}" manifest)
set(statement "<${URI}>\n\ta ${CLASS} .\n")
string(FIND "${manifest}" "${statement}" found)

if(found EQUAL -1)
    file(APPEND "${MANIFEST}" "\n${statement}")
endif()
