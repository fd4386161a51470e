# Small Windows programs that the Linux build runs through Wine, cross-built from the Linux tree
# with mingw-w64: each is one source file compiled straight to one static .exe, so the Linux
# tree needs no second toolchain set-up. racefeed-start.exe is one of them and a part of the
# program: without it the terminal would not get its command line exactly, so a build without it
# must be asked for (RACEFEED_WINDOWS_STARTER=OFF, for test builds such as the sanitizers') and
# cannot be installed.
find_program(RACEFEED_MINGW_CXX x86_64-w64-mingw32-g++-posix)
option(RACEFEED_WINDOWS_STARTER
    "Build racefeed-start.exe, which starts the terminal under Wine with its exact command line" ON)
if(RACEFEED_WINDOWS_STARTER AND NOT RACEFEED_MINGW_CXX)
    message(FATAL_ERROR "racefeed-start.exe, which hands the terminal its exact command line under Wine, "
        "is built with the mingw-w64 cross compiler x86_64-w64-mingw32-g++-posix, which is not installed. "
        "Install it with: sudo apt install g++-mingw-w64-x86-64-posix (or scripts/install-deps.sh run). "
        "A build that cannot be installed can do without it: -DRACEFEED_WINDOWS_STARTER=OFF.")
endif()

# racefeed_windows_program(<target> SOURCE <file> OUTPUT <file.exe> [MACHINE i686]
#                          [IMPORTS <file.def>] [DEFINES <name>...])
# A target (built by default) that compiles SOURCE into OUTPUT, a Windows program without a
# console window, for 64-bit Windows or, with MACHINE i686, for 32-bit Windows; it may include
# the project's headers below src/. IMPORTS names a DLL's functions (a .def file) that the
# program imports, through an import library made from it. The target's property PROGRAM_FILE
# names the program, for $<TARGET_PROPERTY:<target>,PROGRAM_FILE>.
function(racefeed_windows_program target)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT;MACHINE;IMPORTS" "DEFINES" ${ARGN})
    set(compiler ${RACEFEED_MINGW_CXX})
    set(dlltool_name x86_64-w64-mingw32-dlltool)
    if(ARG_MACHINE STREQUAL "i686")
        find_program(RACEFEED_MINGW_I686_CXX i686-w64-mingw32-g++-posix REQUIRED)
        set(compiler ${RACEFEED_MINGW_I686_CXX})
        set(dlltool_name i686-w64-mingw32-dlltool)
    endif()
    set(flags -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow)
    if(RACEFEED_WERROR)
        list(APPEND flags -Werror)
    endif()
    foreach(define ${ARG_DEFINES})
        list(APPEND flags -D${define})
    endforeach()
    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    set(libraries)
    set(depends ${source})
    if(ARG_IMPORTS)
        find_program(RACEFEED_DLLTOOL_${dlltool_name} ${dlltool_name} REQUIRED)
        get_filename_component(definitions ${ARG_IMPORTS} ABSOLUTE)
        set(library ${ARG_OUTPUT}.imports.a)
        add_custom_command(OUTPUT ${library}
            COMMAND ${RACEFEED_DLLTOOL_${dlltool_name}} --input-def ${definitions} --output-lib ${library}
            DEPENDS ${definitions}
            VERBATIM)
        list(APPEND libraries ${library})
        list(APPEND depends ${library})
    endif()
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ${compiler} ${flags} -I${PROJECT_SOURCE_DIR}/src -static -mwindows -s
                -MMD -MF ${ARG_OUTPUT}.d -o ${ARG_OUTPUT} ${source} ${libraries}
        DEPENDS ${depends}
        DEPFILE ${ARG_OUTPUT}.d
        COMMENT "Cross-building ${ARG_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
    set_target_properties(${target} PROPERTIES PROGRAM_FILE ${ARG_OUTPUT})
endfunction()
