# Windows x64 programs built on Linux with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix), run by Wine for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRELDOCK_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it, and win32's
# model lacks them in GCC 12.
set(CMAKE_C_COMPILER ${GRELDOCK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRELDOCK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GRELDOCK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRELDOCK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beside the programs but Windows' own: libstdc++, libgcc and
# winpthread go into every executable, the test programs included.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest_discover_tests start the Windows programs through Wine, by
# wine-launcher.sh (which shows Wine's own errors with a failed program's
# output), in a Wine prefix of the build's own (never ~/.wine) unless
# WINEPREFIX names one when the build is configured.
find_program(GRELDOCK_WINE wine REQUIRED)
if(DEFINED ENV{WINEPREFIX})
  set(GRELDOCK_WINE_PREFIX $ENV{WINEPREFIX})
else()
  set(GRELDOCK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${GRELDOCK_WINE_PREFIX} GRELDOCK_WINE=${GRELDOCK_WINE}
                                  ${CMAKE_CURRENT_LIST_DIR}/wine-launcher.sh)
