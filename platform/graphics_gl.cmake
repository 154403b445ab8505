# The OpenGL backend's code that the desktop (OpenGL 3.3 through libepoxy)
# and the browser (WebGL 2) share; each adds its own context and present and
# takes these objects into its archive.
# The device state and the cover analysis, which the recording backend shares
# too, so that tests check the analysis on the draws it records.
add_library(platform_graphics_cover STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics_fixed_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_cover.cpp)
target_link_libraries(platform_graphics_cover PUBLIC platform_matrix)

add_library(platform_graphics_gl_common OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_stretch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_texture.cpp)
target_link_libraries(platform_graphics_gl_common PUBLIC platform_graphics_cover platform_picture)
