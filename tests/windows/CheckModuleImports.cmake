# Checks a Windows module from its PE tables (objdump -p): it exports the given entry points, and every
# DLL it imports is one of Windows's own, that is, present in a fresh Wine prefix's system32 folder
# (Wine reimplements exactly Windows's system DLLs; no MinGW runtime DLL is there).
#
# cmake -DMODULE=<file> -DOBJDUMP=<objdump> -DSYSTEM_DIR=<prefix>/drive_c/windows/system32
#       -DEXPORTS=<name;name> -P CheckModuleImports.cmake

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

# The export table lists "[ordinal] name" lines under "[Ordinal/Name Pointer] Table".
foreach(name IN LISTS EXPORTS)
    if(dump MATCHES "\\[ *[0-9]+\\] ${name}[\r\n]")
        message(STATUS "exports ${name}")
    else()
        message(SEND_ERROR "does not export ${name}")
    endif()
endforeach()
