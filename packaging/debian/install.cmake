# What `cmake --install` and the Debian package put where: the program, its
# default data, the desktop entry, the icons, the manual page and the
# documents a package carries. Included from app/ once verlet-demo exists.
set(packagingDir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(generatedDir ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS verlet-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(${PROJECT_SOURCE_DIR}/cmake/shipped-assets.cmake)
verlet_install_assets(${PROJECT_SOURCE_DIR}/assets ${CMAKE_INSTALL_DATADIR}/verlet-demo)
foreach(size IN LISTS VERLET_ICON_SIZES)
    if(EXISTS ${VERLET_ICON_DIR}/icon-${size}.png)
        install(FILES ${VERLET_ICON_DIR}/icon-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME verlet-demo.png)
    endif()
endforeach()

install(CODE "
    set(VERLET_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VERLET_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(VERLET_DESKTOP_TEMPLATE \"${packagingDir}/verlet-demo.desktop.in\")
    include(\"${packagingDir}/desktop_entry.cmake\")
")

# Manual page and changelog compressed the way Debian wants them: gzip -9,
# no name or time stamp inside.
configure_file(${packagingDir}/verlet-demo.6 ${generatedDir}/verlet-demo.6 @ONLY)
configure_file(${packagingDir}/changelog.in ${generatedDir}/changelog.Debian @ONLY)
foreach(file verlet-demo.6 changelog.Debian)
    add_custom_command(OUTPUT ${generatedDir}/${file}.gz
        COMMAND gzip -9nc ${generatedDir}/${file} > ${generatedDir}/${file}.gz
        DEPENDS ${generatedDir}/${file} VERBATIM)
endforeach()
add_custom_target(verlet-demo-docs ALL
    DEPENDS ${generatedDir}/verlet-demo.6.gz ${generatedDir}/changelog.Debian.gz)
# Built with the program, so that `cmake --install` works after building
# verlet-demo alone.
add_dependencies(verlet-demo verlet-demo-docs)
install(FILES ${generatedDir}/verlet-demo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# What software centres list (AppStream), named by the component's id.
configure_file(${packagingDir}/verlet-demo.metainfo.xml
               ${generatedDir}/org.example.verlet_demo.metainfo.xml @ONLY)
install(FILES ${generatedDir}/org.example.verlet_demo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packagingDir}/copyright ${generatedDir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
