# nalvik_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds] [RUSSIAN])
# One GoogleTest executable; each of its tests becomes a CTest test (300 s each unless given).
# RUSSIAN: the program's texts are the Russian ones, chosen before any test runs.
# In a cross build the whole executable is one CTest test, run under the emulator (Wine): one
# start of it instead of one per test, with time for all of its tests. A native build has found
# Debian's GoogleTest before it comes here (CMakeLists.txt).
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
    # Built with this compiler from Debian's sources (package googletest).
    set(NALVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${NALVIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
function(nalvik_add_test name)
    cmake_parse_arguments(T "RUSSIAN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(T_RUSSIAN)
        list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/RussianTexts.cpp)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE nalvik_core GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
    nalvik_set_warnings(${name})
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT 1800 LABELS "${T_LABELS}")
    else()
        # The programs under test keep their job records and read their settings below a home
        # folder in the build tree, never in that of whoever runs the tests (whose settings may
        # name a records server).
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT}
                             ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home" LABELS "${T_LABELS}")
    endif()
endfunction()
