# The program's icon, carried inside the executable: the PNG pictures of
# VERLET_ICON_DIR are turned into a C++ source at build time.
set(VERLET_ICON_DIR ${PROJECT_SOURCE_DIR}/assets/icons CACHE PATH
    "Folder holding icon-16.png, icon-32.png, icon-48.png and icon-256.png")
set(VERLET_ICON_SIZES 16 32 48 256 CACHE INTERNAL "Sizes of the icon pictures")

set(iconFiles "")
foreach(size IN LISTS VERLET_ICON_SIZES)
    if(NOT EXISTS ${VERLET_ICON_DIR}/icon-${size}.png)
        message(FATAL_ERROR "No icon-${size}.png in ${VERLET_ICON_DIR}")
    endif()
    list(APPEND iconFiles ${VERLET_ICON_DIR}/icon-${size}.png)
endforeach()

set(embeddedIcons ${CMAKE_CURRENT_BINARY_DIR}/embedded_icons.cpp)
string(REPLACE ";" "\\;" iconSizeList "${VERLET_ICON_SIZES}")
add_custom_command(OUTPUT ${embeddedIcons}
    COMMAND ${CMAKE_COMMAND} -DICON_DIR=${VERLET_ICON_DIR} "-DSIZES=${iconSizeList}"
            -DOUTPUT=${embeddedIcons} -P ${CMAKE_CURRENT_LIST_DIR}/embed_icons.cmake
    DEPENDS ${iconFiles} ${CMAKE_CURRENT_LIST_DIR}/embed_icons.cmake
    COMMENT "Embedding the application icon")

add_library(platform_window_icon STATIC ${CMAKE_CURRENT_LIST_DIR}/window_icon.cpp ${embeddedIcons})
