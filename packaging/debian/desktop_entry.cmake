# Run by `cmake --install` (and by CPack): writes the desktop entry for the
# prefix installed to, which `--prefix` may set long after configuring. Under
# DESTDIR it names the final place, not the staging one. The program finds its
# data itself, so the entry needs no working directory. Icons under /usr and
# /usr/local are found by name; elsewhere the entry names the file.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(VERLET_EXEC "${prefix}/${VERLET_BINDIR}/verlet-demo")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(VERLET_ICON verlet-demo)
else()
    set(VERLET_ICON "${prefix}/${VERLET_DATADIR}/icons/hicolor/256x256/apps/verlet-demo.png")
endif()
set(entry "$ENV{DESTDIR}${prefix}/${VERLET_DATADIR}/applications/verlet-demo.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${VERLET_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
