# The desktop's backends of the services: the window on SDL (Xlib and Wayland
# asked beside it), the clock on SDL's, the OpenGL backend on an SDL context
# through libepoxy, the sound on OpenAL Soft.
# SDL loads Xlib itself; window_x11.cpp reaches the same Xlib for what SDL
# leaves out (a lost connection, a window destroyed by another client).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
# Asked by the window layer whether a Wayland compositor can take a window.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
find_package(X11 REQUIRED)

foreach(service window clock sound)
    include(${CMAKE_CURRENT_LIST_DIR}/${service}.cmake)
endforeach()

# The OpenGL context both the window's first picture and the graphics backend
# draw with.
add_library(platform_gl_context_sdl STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_context_sdl.cpp)
target_link_libraries(platform_gl_context_sdl PUBLIC PkgConfig::SDL2)

# Graphics: platform_graphics_gl draws into the SDL window of the window
# service's SDL backend (sdlWindowOf), which whoever links it also links.
include(${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl.cmake)
target_link_libraries(platform_graphics_gl_common PUBLIC PkgConfig::EPOXY PkgConfig::SDL2)
add_library(platform_graphics_gl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_context_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_present_sdl.cpp)
target_link_libraries(platform_graphics_gl PRIVATE platform_graphics_gl_common
    PUBLIC platform_graphics_cover platform_picture platform_gl_context_sdl PkgConfig::EPOXY
           PkgConfig::SDL2)
