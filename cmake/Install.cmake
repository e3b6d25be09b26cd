# What `cmake --install` puts where: the programs, the desktop entry with its icons, the udev
# rule that gives the logged-in user the adapter, the manual pages and the documents. The .deb
# is made from the same rules (cmake/Package.cmake).
include(GNUInstallDirs)

foreach(program IN ITEMS nalvik-programmer nalvik-flash nalvik-sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/nalvik-programmer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/nalvik-programmer.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# udev reads its rules from lib/udev/rules.d under /usr, and on Debian 12 from /lib/udev/rules.d
# (the package's choice, given by scripts/package-deb); nothing under /usr/local.
set(NALVIK_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the udev rule is installed: relative to the prefix, or absolute")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-nalvik-adapter.rules
        DESTINATION ${NALVIK_UDEV_RULES_DIR})

# The documents of the package, in its own folder whatever the project's name.
set(NALVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nalvik-programmer)

add_subdirectory(packaging)
add_subdirectory(docs)
include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
