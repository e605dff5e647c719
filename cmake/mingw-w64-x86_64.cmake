# Cross-building the Windows saver on Debian with mingw-w64 (x86-64). The
# -posix compilers: the win32 threading model has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZORVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVANE_MINGW}-windres)
set(CMAKE_ASM_COMPILER ${ZORVANE_MINGW}-gcc-posix)
# The third-party prefix (ZORVANE_WINDOWS_PREFIX, from scripts/build-windows)
# and the toolchain's own files; never the build machine's libraries.
set(CMAKE_FIND_ROOT_PATH ${ZORVANE_WINDOWS_PREFIX} /usr/${ZORVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and build-time tools run through Wine.
find_program(ZORVANE_WINE wine)
if(ZORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORVANE_WINE})
endif()
