# Cross build for 32-bit Windows with Debian's mingw-w64 (see cmake/mingw-w64.cmake): the program
# as it has always been, for 32-bit Windows and for 64-bit Windows' 32-bit side.
set(racefeed_mingw_target i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Test programs run under Wine's 32-bit half (Debian's wine32), whose loader `wine` is.
find_program(RACEFEED_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RACEFEED_WINE})
