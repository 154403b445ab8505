# The OpenGL backend's code that the desktop (OpenGL 3.3 through libepoxy)
# and the browser (WebGL 2) share; each adds its own context and present and
# takes these objects into its archive.
add_library(platform_graphics_gl_common OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_stretch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_texture.cpp)
target_link_libraries(platform_graphics_gl_common PUBLIC platform_matrix platform_picture)
