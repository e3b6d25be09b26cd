# The resources that every Windows program carries: its icon, rendered once from the desktop
# icon's SVG at the sizes Windows shows, and its version information (packaging/windows/).
# Included once from the top folder, where the icon's rule lives.
enable_language(RC)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The product's name, as the windows' title gives it.
set(NALVIK_TITLE "Программатор для Nalvik")

set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/nalvik-programmer.svg)
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_BINARY_DIR}/icon/icon-${size}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
        DEPENDS ${icon_svg}
        VERBATIM)
    list(APPEND icon_pngs ${png})
endforeach()
# Also the installer's icon (scripts/package-windows).
set(NALVIK_ICON ${CMAKE_BINARY_DIR}/icon/nalvik-programmer.ico)
add_custom_command(
    OUTPUT ${NALVIK_ICON}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon ${NALVIK_ICON}
            ${icon_pngs}
    DEPENDS ${icon_pngs} ${PROJECT_SOURCE_DIR}/packaging/windows/make-icon
    COMMENT "Making the programs' icon"
    VERBATIM)
add_custom_target(nalvik_program_icon DEPENDS ${NALVIK_ICON})

# nalvik_add_program_resources(TARGET DESCRIPTION TEXT [OWN file.rc] [DEPENDS files...])
# Gives the program TARGET the icon and version information, with TEXT as its file description,
# and the resource script OWN (its own resources, whose files are DEPENDS) included after them.
function(nalvik_add_program_resources target)
    cmake_parse_arguments(R "" "DESCRIPTION;OWN" "DEPENDS" ${ARGN})
    set(NALVIK_PROGRAM ${target})
    set(NALVIK_FILE_DESCRIPTION ${R_DESCRIPTION})
    set(NALVIK_OWN_RESOURCES "")
    if(R_OWN)
        set(NALVIK_OWN_RESOURCES "#include \"${R_OWN}\"")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-program.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES
        OBJECT_DEPENDS "${NALVIK_ICON};${R_OWN};${R_DEPENDS}")
    add_dependencies(${target} nalvik_program_icon)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
