# The .deb (scripts/package-deb runs cpack): one package with everything that cmake --install
# puts in place, its Depends worked out by dpkg-shlibdeps from the programs' shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)  # the description holds quotes
set(CPACK_PACKAGE_NAME nalvik-programmer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
# <name>_<version>-<revision>_amd64.deb. The revision counts packagings of one version of the
# programs: raise it, with an entry in packaging/changelog, when only the packaging changes.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nalvik Programmer developers <nalvik-programmer@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt's display plugins for X and offscreen come with libqt6gui6, which the programs link. Qt's
# Russian texts are data that the window program loads: no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "firmware programmer for the Nalvik vehicle security system")
# The summary above becomes the first line; CPack indents the rest and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Puts new firmware into the main module of the Nalvik vehicle security
system through the system's USB bus adapter ("Tavrin USB adapter"). The
module's board is identified, the matching image is written block by block,
every block is read back, and only then is the update committed; a run that
stops early leaves the module ready to be programmed again.

The package holds the window program nalvik-programmer (Russian, menu
entry "Программатор для Nalvik"), the command-line programmer
nalvik-flash, the simulator nalvik-sim, and the udev rule that gives the
logged-in user the adapter.]=])

# Read by cpack itself: the version with "+test-images" for a build with stand-in images.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/PackageVersion.cmake)
set(CPACK_NALVIK_VERSION_PROGRAM ${PROJECT_BINARY_DIR}/packaging/nalvik-package-version)
set(CPACK_NALVIK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)

include(CPack)
