# Preprocesses one include as a source file of a target sees it:
#   cmake -DCOMPILER=<c++> -DINCLUDES=<folder|folder...> -DHEADER=<path> -DEXPECT=found|missing
#         -DPROBE=<file> -P include_check.cmake
# "missing" passes only when the compiler stops because it finds no such header.
file(WRITE "${PROBE}" "#include \"${HEADER}\"\n")
string(REPLACE "|" ";" folders "${INCLUDES}")
set(flags)
foreach(folder ${folders})
    list(APPEND flags "-I${folder}")
endforeach()
execute_process(
    COMMAND "${COMPILER}" -std=c++20 -E -x c++ ${flags} "${PROBE}"
    RESULT_VARIABLE result
    OUTPUT_QUIET
    ERROR_VARIABLE errors)
if(EXPECT STREQUAL "found")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should be found:\n${errors}")
    endif()
elseif(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} was found where it must not be")
elseif(NOT errors MATCHES "${HEADER}: No such file or directory")
    message(FATAL_ERROR "${HEADER} failed for another reason:\n${errors}")
endif()
