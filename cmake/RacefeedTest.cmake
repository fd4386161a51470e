include(GoogleTest)

# racefeed_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#               [PROPERTIES <name value...>])
# One GoogleTest executable. Its tests are labelled "unit" unless told otherwise, and "win32"
# in the Windows build, where they run under Wine (the toolchain's emulator), also when CTest
# asks them for their list of tests. Every test runs with the offscreen Qt platform so that no
# test needs a display. A test that hangs fails after five minutes rather than holding the run
# for CTest's default of 25. PROPERTIES adds further test properties (each with one value: CTest
# would split a list).
function(racefeed_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
    if(WIN32)
        set(ARG_LABELS win32)
    elseif(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}" TIMEOUT 300
                   ${ARG_PROPERTIES}
    )
endfunction()
