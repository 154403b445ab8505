# The OpenGL backend's code that the desktop (OpenGL 3.3 through libepoxy)
# and the browser (WebGL 2) share; each
# platform adds its own context and present (gl_context_*.cpp,
# gl_present_*.cpp) and takes these objects into its archive.
add_library(platform_graphics_gl_common OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/gl_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_stretch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_texture.cpp)
target_link_libraries(platform_graphics_gl_common PUBLIC platform_graphics_cover platform_picture
    platform_present_pacing platform_mipmap_chain)
