# Cross build for 32-bit Windows with Debian's MinGW-w64 (i686):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
# i686 makes the root CMakeLists.txt add -msse2 -mfpmath=sse, so single
# precision rounds as it does on x86-64 rather than in x87 registers.
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: the win32 one of GCC 12 has no std::mutex, which
# the simulator library uses. -static below links its winpthreads in too.
set(CURLING_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${CURLING_MINGW_PREFIX}-gcc-posix ${CURLING_MINGW_PREFIX}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CURLING_MINGW_PREFIX}-g++-posix ${CURLING_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CURLING_MINGW_PREFIX}-windres)

# Only the target's own headers and libraries, in the folder of the target's
# name beside the compiler's bin/; programs come from the host.
cmake_path(GET CMAKE_C_COMPILER PARENT_PATH curling_mingw_bin)
cmake_path(GET curling_mingw_bin PARENT_PATH curling_mingw_root)
set(CMAKE_FIND_ROOT_PATH ${curling_mingw_root}/${CURLING_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime linked in statically, so curling-player.exe and the
# DLLs run beside a server with no libgcc, libstdc++ or winpthread DLLs.
set(curling_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${curling_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${curling_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${curling_static_runtime}")

# Lets ctest and add_custom_command run the built programs under Wine.
find_program(CMAKE_CROSSCOMPILING_EMULATOR wine)
