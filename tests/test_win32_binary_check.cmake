# Checks a built Windows binary with objdump -p:
#   cmake -DOBJDUMP=... -DFILE=x.dll [-DEXPORTS=a;b;c] -P test_win32_binary_check.cmake
# It is 32-bit x86; it imports no DLL of the compiler's runtime (that is
# linked in statically); and, given EXPORTS, its export table names exactly
# those functions, undecorated.
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump -p ${FILE} failed: ${rc}")
endif()

if(NOT dump MATCHES "file format pei-i386")
    message(FATAL_ERROR "${FILE} is not a 32-bit x86 Windows binary")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${dump}")
foreach(line IN LISTS imports)
    string(TOLOWER "${line}" lower)
    if(lower MATCHES "libgcc|libstdc|libwinpthread|mingw")
        message(FATAL_ERROR "${FILE} needs a compiler runtime DLL: ${line}")
    endif()
endforeach()

if(DEFINED EXPORTS)
    # The name pointer table: one "\t[   0] Name" line per export.
    string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
    if(at LESS 0)
        message(FATAL_ERROR "${FILE} has no export name table")
    endif()
    string(SUBSTRING "${dump}" ${at} -1 table)
    string(FIND "${table}" "\n\n" end)
    string(SUBSTRING "${table}" 0 ${end} table)
    string(REPLACE "\n" ";" lines "${table}")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*[[][ 0-9]+[]] ([^ \t]+)$")
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(SORT names)
    set(expected ${EXPORTS})
    list(SORT expected)
    if(NOT names STREQUAL expected)
        message(FATAL_ERROR "${FILE} exports [${names}], expected exactly [${expected}]")
    endif()
    message(STATUS "${FILE} exports ${names}")
endif()
