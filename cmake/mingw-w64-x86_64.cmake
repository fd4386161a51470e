# Cross build for 64-bit Windows with Debian's mingw-w64 (see cmake/mingw-w64.cmake).
set(racefeed_mingw_target x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Test programs run under Wine, also when CTest asks them for their list of tests.
find_program(RACEFEED_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RACEFEED_WINE})
