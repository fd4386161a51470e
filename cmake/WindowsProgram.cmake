# Small Windows programs that the Linux build runs through Wine, cross-built from the Linux tree
# with mingw-w64: each is one source file compiled straight to one static .exe, so the Linux
# tree needs no second toolchain set-up.
find_program(RACEFEED_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(RACEFEED_MINGW_CXX)
    set(racefeed_starter_default ON)
else()
    set(racefeed_starter_default OFF)
endif()
option(RACEFEED_WINDOWS_STARTER
    "Build racefeed-start.exe, which starts the terminal under Wine with its exact command line"
    ${racefeed_starter_default})
if(RACEFEED_WINDOWS_STARTER AND NOT RACEFEED_MINGW_CXX)
    message(FATAL_ERROR "RACEFEED_WINDOWS_STARTER needs x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix)")
endif()

# racefeed_windows_program(<target> SOURCE <file> OUTPUT <file.exe>)
# A target (built by default) that compiles SOURCE into OUTPUT, a Windows program without a
# console window; it may include the project's headers below src/. The target's property
# PROGRAM_FILE names the program, for $<TARGET_PROPERTY:<target>,PROGRAM_FILE>.
function(racefeed_windows_program target)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "" ${ARGN})
    set(flags -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow)
    if(RACEFEED_WERROR)
        list(APPEND flags -Werror)
    endif()
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ${RACEFEED_MINGW_CXX} ${flags} -I${PROJECT_SOURCE_DIR}/src -static -mwindows -s
                -MMD -MF ${ARG_OUTPUT}.d -o ${ARG_OUTPUT} ${source}
        DEPENDS ${source}
        DEPFILE ${ARG_OUTPUT}.d
        COMMENT "Cross-building ${ARG_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
    set_target_properties(${target} PROPERTIES PROGRAM_FILE ${ARG_OUTPUT})
endfunction()
