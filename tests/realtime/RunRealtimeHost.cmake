# Runs a real-time host. When RealtimeSanitizer stops it, the report's frames are named with
# llvm-symbolizer (the runtime's own symbolizer does not start here) and the test fails.
#
# cmake -DHOST=<program> -DARGS=<arg@@arg> -DSYMBOLIZER=<llvm-symbolizer> -P RunRealtimeHost.cmake

string(REPLACE "@@" ";" arguments "${ARGS}")
execute_process(COMMAND "${HOST}" ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(result EQUAL 0 AND out MATCHES "blocks processed")
    return()
endif()

string(REGEX MATCH "function `[^`]*`" call "${err}")
string(REGEX MATCHALL "\\(([^()+ ]+)\\+(0x[0-9a-f]+)\\)" frames "${err}")
set(stack "")
foreach(frame IN LISTS frames)
    string(REGEX REPLACE "^\\(([^()+ ]+)\\+(0x[0-9a-f]+)\\)$" "\\1" module "${frame}")
    string(REGEX REPLACE "^\\(([^()+ ]+)\\+(0x[0-9a-f]+)\\)$" "\\2" offset "${frame}")
    set(function "${frame}")
    if(SYMBOLIZER)
        execute_process(COMMAND "${SYMBOLIZER}" -C -f --no-inlines "--obj=${module}" "${offset}"
            OUTPUT_VARIABLE symbolized OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        string(REGEX REPLACE "\n.*" "" function "${symbolized}")
    endif()
    string(APPEND stack "    ${function}\n")
endforeach()
message("${err}\n${call} in a real-time section, called from:\n${stack}")
message(FATAL_ERROR "the host stopped (exit status ${result})")
