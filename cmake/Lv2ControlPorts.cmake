# Turns the parameters of the plug-in TTL that JUCE's LV2 helper has just written from patch
# properties into input control ports, the ones plugin/lv2/Lv2Front.cpp serves: each `lv2:Parameter`
# definition becomes a port with the same symbol, name, default and range, numbered from
# FIRST_PORT in the order JUCE wrote them (the parameter index order), and the patch:writable and
# patch:readable lists go. The ports JUCE declares itself must end just below FIRST_PORT, with its
# control input and notify output at the indices the front expects; anything else stops the build.
#
# Run as: cmake -DTTL=<bundle>/<name>.ttl -DFIRST_PORT=9 -DCONTROL_INPUT_PORT=4 -DNOTIFY_OUTPUT_PORT=5
#         -DCOUNT=9 -P Lv2ControlPorts.cmake
# Idempotent: a TTL that already has the ports is left as it is.

cmake_minimum_required(VERSION 3.22)

foreach(var TTL FIRST_PORT CONTROL_INPUT_PORT NOTIFY_OUTPUT_PORT COUNT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "Lv2ControlPorts.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ "${TTL}" ttl)

if(ttl MATCHES "lv2:index ${FIRST_PORT} ;")
    return()
endif()

# JUCE's own ports. (The TTL's semicolons would split CMake lists, so matches are taken one at a time.)
string(REGEX MATCHALL "lv2:index [0-9]+" indices "${ttl}")
set(highest -1)
foreach(entry IN LISTS indices)
    string(REPLACE "lv2:index " "" index "${entry}")
    if(index GREATER highest)
        set(highest ${index})
    endif()
endforeach()
math(EXPR expected "${FIRST_PORT} - 1")
if(NOT highest EQUAL expected)
    message(FATAL_ERROR "${TTL}: JUCE's highest port index is ${highest}, the LV2 front expects ${expected}")
endif()
foreach(pair "${CONTROL_INPUT_PORT};in" "${NOTIFY_OUTPUT_PORT};out")
    list(GET pair 0 index)
    list(GET pair 1 symbol)
    if(NOT ttl MATCHES "lv2:index ${index} ;\n\t\tlv2:symbol \"${symbol}\" ;")
        message(FATAL_ERROR "${TTL}: port ${index} is not JUCE's \"${symbol}\" sequence port")
    endif()
endforeach()

# The parameter definitions, in the order written.
set(definition_regex
    "plug:([A-Za-z0-9_]+)\n\ta lv2:Parameter ;\n\trdfs:label \"([^\"]*)\" ;\n\trdfs:range atom:Float ;\n\tlv2:default ([^ ]+) ;\n\tlv2:minimum ([^ ]+) ;\n\tlv2:maximum ([^ ]+) \\.\n\n")
set(ports "")
set(index ${FIRST_PORT})
set(rest "${ttl}")
set(found 0)
while(TRUE)
    string(REGEX MATCH "${definition_regex}" definition "${rest}")
    if(definition STREQUAL "")
        break()
    endif()
    string(APPEND ports
        "\t] , [\n"
        "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        "\t\tlv2:index ${index} ;\n"
        "\t\tlv2:symbol \"${CMAKE_MATCH_1}\" ;\n"
        "\t\tlv2:name \"${CMAKE_MATCH_2}\" ;\n"
        "\t\tlv2:default ${CMAKE_MATCH_3} ;\n"
        "\t\tlv2:minimum ${CMAKE_MATCH_4} ;\n"
        "\t\tlv2:maximum ${CMAKE_MATCH_5} ;\n")
    string(FIND "${rest}" "${definition}" at)
    string(LENGTH "${definition}" length)
    math(EXPR next "${at} + ${length}")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    string(REPLACE "${definition}" "" ttl "${ttl}")
    math(EXPR index "${index} + 1")
    math(EXPR found "${found} + 1")
endwhile()
if(NOT found EQUAL COUNT)
    message(FATAL_ERROR "${TTL}: ${found} parameter definitions in JUCE's form, expected ${COUNT}")
endif()

string(REGEX REPLACE "\tpatch:writable[^;]*;\n" "" ttl "${ttl}")
string(REGEX REPLACE "\tpatch:readable[^;]*;\n" "" ttl "${ttl}")

set(port_list_end "\t] ;\n\topts:supportedOption")
string(FIND "${ttl}" "${port_list_end}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${TTL}: the end of JUCE's port list was not found")
endif()
string(REPLACE "${port_list_end}" "${ports}${port_list_end}" ttl "${ttl}")

file(WRITE "${TTL}" "${ttl}")
