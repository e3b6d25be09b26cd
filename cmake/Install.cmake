# What `cmake --install` puts where: the programs, the desktop entry with its icons, and the udev
# rule that gives the logged-in user the adapter.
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

# udev reads rules from lib/udev/rules.d under the prefix /usr, whatever the library directory.
set(NALVIK_UDEV_RULE ${PROJECT_SOURCE_DIR}/packaging/60-nalvik-adapter.rules)
if(EXISTS ${NALVIK_UDEV_RULE})
    install(FILES ${NALVIK_UDEV_RULE} DESTINATION lib/udev/rules.d)
endif()

add_subdirectory(packaging)
