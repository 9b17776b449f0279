cmake_policy(SET CMP0057 NEW)
# The dynamic symbols a Linux plug-in module defines (nm -D --defined-only) are exactly EXPORTS:
# what its host looks up, and nothing else of the module.
#
# cmake -DMODULE=<file> -DNM=<nm> -DEXPORTS=<name,name> -P CheckExports.cmake

string(REPLACE "," ";" EXPORTS "${EXPORTS}")

execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${MODULE}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${dump}")
set(exported)
foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]"; version nodes (type A) are not symbols of the module.
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)")
        if(NOT CMAKE_MATCH_1 STREQUAL "A")
            list(APPEND exported "${CMAKE_MATCH_2}")
        endif()
    endif()
endforeach()
message(STATUS "defined dynamic symbols: ${exported}")

foreach(name IN LISTS EXPORTS)
    if(NOT name IN_LIST exported)
        message(SEND_ERROR "does not export ${name}")
    endif()
endforeach()
foreach(name IN LISTS exported)
    if(NOT name IN_LIST EXPORTS)
        message(SEND_ERROR "exports ${name}, which no host looks for")
    endif()
endforeach()
