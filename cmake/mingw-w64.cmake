# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads:
# std::thread and std::mutex need them). The runtime is linked statically so
# the programs run under Wine or on Windows without MinGW's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NURVELA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NURVELA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NURVELA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NURVELA_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW sysroot and the prefixes listed in
# CMAKE_PREFIX_PATH / CMAKE_FIND_ROOT_PATH (the cross-built third-party
# libraries), never from the Linux host.
# NURVELA_MINGW_PREFIX: where scripts/test-windows.sh installs those libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${NURVELA_MINGW_TRIPLET})
if(NURVELA_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${NURVELA_MINGW_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NURVELA_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine (gtest_discover_tests, CTest).
find_program(NURVELA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NURVELA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NURVELA_WINE})
endif()
