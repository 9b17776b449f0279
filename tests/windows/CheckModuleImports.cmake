cmake_policy(SET CMP0057 NEW)
# Checks a Windows module from its PE tables (objdump -p): it exports the given entry points, and every
# DLL it imports is one of Windows's own, that is, present in a fresh Wine prefix's system32 folder
# (Wine reimplements exactly Windows's system DLLs; no MinGW runtime DLL is there).
#
# cmake -DMODULE=<file> -DOBJDUMP=<objdump> -DSYSTEM_DIR=<prefix>/drive_c/windows/system32
#       -DEXPORTS=<name,name> -P CheckModuleImports.cmake

string(REPLACE "," ";" EXPORTS "${EXPORTS}")
execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
set(failures 0)
foreach(line IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(EXISTS "${SYSTEM_DIR}/${dll_lower}")
        message(STATUS "imports ${dll} (a Windows system DLL)")
    else()
        message(SEND_ERROR "imports ${dll}, which is not a Windows system DLL")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(NOT imports)
    message(SEND_ERROR "no import table found in ${MODULE}")
endif()

# The export table lists "[ordinal] name" lines under "[Ordinal/Name Pointer] Table": every name there
# must be one of EXPORTS, and every one of EXPORTS must be there (nothing else of the module, such as
# JUCE's renamed entry point, may be reachable by name).
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" table_at)
set(exported)
if(table_at GREATER_EQUAL 0)
    string(SUBSTRING "${dump}" ${table_at} -1 table)
    # The table ends at the first empty line.
    string(REGEX REPLACE "\r" "" table "${table}")
    string(FIND "${table}" "\n\n" table_end)
    if(table_end GREATER 0)
        string(SUBSTRING "${table}" 0 ${table_end} table)
    endif()
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\r\n]+" rows "${table}")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
        string(STRIP "${name}" name)
        list(APPEND exported "${name}")
    endforeach()
endif()
message(STATUS "export table: ${exported}")

foreach(name IN LISTS EXPORTS)
    if(name IN_LIST exported)
        message(STATUS "exports ${name}")
    else()
        message(SEND_ERROR "does not export ${name}")
    endif()
endforeach()
foreach(name IN LISTS exported)
    if(NOT name IN_LIST EXPORTS)
        message(SEND_ERROR "exports ${name}, which no host looks for")
    endif()
endforeach()
