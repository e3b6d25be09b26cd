# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (POSIX threads variant). The
# runtime is linked statically, so that the programs run on a plain Windows without the
# compiler's DLLs; Wine runs what the build and the tests need to run here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NALVIK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NALVIK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NALVIK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${NALVIK_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NALVIK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(NALVIK_WINE NAMES wine64 wine)
if(NALVIK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${NALVIK_WINE})
endif()
