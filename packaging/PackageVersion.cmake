# Read by cpack before it packs: the package's version comes from the programs themselves (their
# firmware images decide "+test-images"), and the change log must have an entry for it.
execute_process(
    COMMAND "${CPACK_NALVIK_VERSION_PROGRAM}" "${CPACK_PACKAGE_VERSION}"
    OUTPUT_VARIABLE version
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot learn the package version from ${CPACK_NALVIK_VERSION_PROGRAM} "
                        "(${status}): build the project before packaging it.")
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${version}")

file(STRINGS "${CPACK_NALVIK_CHANGELOG}" latest LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)\\)" entry "${latest}")
set(expected "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(NOT CMAKE_MATCH_1 STREQUAL expected)
    message(FATAL_ERROR "The latest entry of ${CPACK_NALVIK_CHANGELOG} is for version "
                        "${CMAKE_MATCH_1}, but the package is version ${expected}: add an entry "
                        "for it.")
endif()
