# The zip and the installer: `cpack -G "ZIP;NSIS"` in the Windows build
# folder (scripts/build-windows). The installer is a 64-bit one (Debian's
# makensis makes 32-bit installers unless told otherwise), installs into
# Program Files\verlet-demo for the machine, adds a Start-menu entry and
# writes an uninstaller that removes everything it installed.
set(CPACK_PACKAGE_NAME verlet-demo)
set(CPACK_PACKAGE_VENDOR "The verlet-demo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point bodies on springs and sticks falling in a window")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME verlet-demo-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY verlet-demo)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_STRIP_FILES ON)

set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "verlet-demo")
set(CPACK_NSIS_DISPLAY_NAME "verlet-demo ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME verlet-demo.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/app/verlet-demo.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/app/verlet-demo.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_PACKAGE_EXECUTABLES verlet-demo "Verlet Demo")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_GENERATOR "ZIP;NSIS")
include(CPack)
