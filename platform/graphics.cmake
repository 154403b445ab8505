# The graphics service (graphics.h) and its helpers. platform_graphics_gl draws
# into the SDL window of the window service's SDL backend (sdlWindowOf), which
# whoever links it also links.
add_library(platform_matrix STATIC ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp)

add_library(platform_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)
target_link_libraries(platform_picture PUBLIC platform_files)

# The OpenGL context both the window's first picture and the graphics backend
# draw with.
add_library(platform_gl_context_sdl STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_context_sdl.cpp)
target_link_libraries(platform_gl_context_sdl PUBLIC PkgConfig::SDL2)

add_library(platform_graphics_gl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_context_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_present.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_texture.cpp
)
target_link_libraries(platform_graphics_gl
    PUBLIC platform_matrix platform_picture platform_gl_context_sdl PkgConfig::EPOXY PkgConfig::SDL2)

add_library(platform_graphics_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/graphics_recording.cpp)
target_link_libraries(platform_graphics_recording PUBLIC platform_matrix platform_picture)
