# The graphics service (graphics.h). platform_graphics_gl draws into the SDL
# window of the window service's SDL backend (sdlWindowOf), which whoever
# links it also links.
# The OpenGL context both the window's first picture and the graphics backend
# draw with.
add_library(platform_gl_context_sdl STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_context_sdl.cpp)
target_link_libraries(platform_gl_context_sdl PUBLIC PkgConfig::SDL2)

include(${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cmake)
target_link_libraries(platform_graphics_gl_common PUBLIC PkgConfig::EPOXY PkgConfig::SDL2)
add_library(platform_graphics_gl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_context_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_present.cpp)
target_link_libraries(platform_graphics_gl PRIVATE platform_graphics_gl_common
    PUBLIC platform_graphics_cover platform_picture platform_gl_context_sdl PkgConfig::EPOXY
           PkgConfig::SDL2)

add_library(platform_graphics_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/graphics_recording.cpp)
target_link_libraries(platform_graphics_recording PUBLIC platform_graphics_cover platform_picture)
