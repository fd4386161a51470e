# What the two Windows cross builds share (cmake/mingw-w64-x86_64.cmake and
# cmake/mingw-w64-i686.cmake, which name the target first): Debian's mingw-w64 with the posix
# thread model, so that the standard library's threads work, and every program linked statically
# to run as one file.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${racefeed_mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${racefeed_mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${racefeed_mingw_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${racefeed_mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
