# The Windows build: the Windows 10 interface (WaitOnAddress, GetTimeFormatEx), windows.h
# without its min and max macros, and UTF-8 source text kept as UTF-8 in the programs.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)

# CLI11 is header-only. The build machine's copy is used through a folder that holds nothing
# but it: the compiler must not see the build machine's other headers.
if(CMAKE_CROSSCOMPILING AND NOT TARGET CLI11::CLI11)
    find_file(NALVIK_CLI11_HEADER CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
              REQUIRED)
    get_filename_component(cli11_dir ${NALVIK_CLI11_HEADER} DIRECTORY)
    set(cli11_include ${CMAKE_BINARY_DIR}/cli11-include)
    file(MAKE_DIRECTORY ${cli11_include})
    file(CREATE_LINK ${cli11_dir} ${cli11_include}/CLI SYMBOLIC)
    add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
    target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_include})
    # find_package(CLI11) in the folders that use it finds this target.
    set(CLI11_DIR ${PROJECT_SOURCE_DIR}/cmake/windows CACHE PATH "CLI11 for the Windows build" FORCE)
endif()

# GCC 12 warns of overlapping copies inside std::string's operator+ at -O3 where none can
# happen (GCC bug 105329); the Linux build at -O2 does not meet it.
add_compile_options(-Wno-restrict)

# Every program's icon and version information.
include(${CMAKE_CURRENT_LIST_DIR}/ProgramResources.cmake)
