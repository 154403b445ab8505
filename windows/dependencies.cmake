# What the Windows build links instead of the desktop's packages: the same as
# the browser build (TinyXML compiled from Debian's source package, stb_image
# from the system's headers through a folder of its own, web/dependencies.cmake),
# and the system's own libraries, which MinGW-w64 carries.
include(${PROJECT_SOURCE_DIR}/web/dependencies.cmake)
