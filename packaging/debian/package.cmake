# The Debian package: `cpack -G DEB` in a build folder (scripts/package does
# it all). It installs what packaging/debian/install.cmake lists under /usr; its
# dependencies come from dpkg-shlibdeps and the list below, the binary is
# stripped.
set(CPACK_PACKAGE_NAME verlet-demo)
set(CPACK_PACKAGE_VENDOR "The verlet-demo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point bodies on springs and sticks falling in a window")
set(CPACK_PACKAGE_DESCRIPTION "A small physics toy: bodies joined by springs and sticks fall under
gravity, bounce off the window's edges and swing on their links, in eight
scenes. Backspace changes the scene, Enter restarts it, Space kicks the
structures and Escape quits. Title, window size, pictures and sounds come
from one settings file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERLET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so dpkg-shlibdeps cannot see them: libepoxy and SDL load
# the OpenGL library (GLX on X11) and EGL (on Wayland) when the window is made.
# dpkg-shlibdeps' findings are added after these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# Optional paths: SDL shows the error box on Wayland through zenity, and
# draws the window's frame on compositors without server-side decorations
# through a libdecor plug-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity, libdecor-0-plugin-1-cairo")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/strip_package.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_GENERATOR DEB)
include(CPack)
