# The desktop's backends of the services: the window on SDL (Xlib and Wayland
# asked beside it), the clock on SDL's, the OpenGL backend on an SDL context
# through libepoxy, the sound on OpenAL Soft.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
# Asked by the window layer whether a Wayland compositor can take a window.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
# SDL loads Xlib itself; x11_connection.cpp reaches the same Xlib for what SDL
# leaves out (a lost connection, a window destroyed by another client).
find_package(X11 REQUIRED)

# Window: SDL's, with what SDL leaves out asked of Xlib and Wayland beside it
# (window/sdl/).
set(sdlWindow ${CMAKE_CURRENT_LIST_DIR}/window/sdl)
add_library(platform_window_sdl STATIC
    ${sdlWindow}/window_sdl.cpp
    ${sdlWindow}/error_box_elsewhere.cpp
    ${sdlWindow}/video_driver_sdl.cpp
    ${sdlWindow}/x11_connection.cpp
    ${sdlWindow}/wayland_connection.cpp
    ${sdlWindow}/sdl_keys.cpp)
# A stop request (stop_signals.h) is a close of the window.
target_link_libraries(platform_window_sdl PUBLIC platform_window_common platform_window_frame_adjust
                                                 platform_sdl_gl_context platform_stop_signals_posix
                                                 PkgConfig::SDL2
                                                 PkgConfig::WAYLAND_CLIENT
                                          PRIVATE X11::X11)
# The OpenGL context both the window's first picture and the graphics backend
# draw with.
add_library(platform_sdl_gl_context STATIC ${sdlWindow}/sdl_gl_context.cpp)
target_link_libraries(platform_sdl_gl_context PUBLIC PkgConfig::SDL2)

# Where the installed program finds its data, relative to its executable.
add_library(platform_data_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/data_folder_posix.cpp)
file(RELATIVE_PATH dataFromBinary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/verlet-demo)
target_compile_definitions(platform_data_folder PRIVATE VERLET_DATA_FROM_BINARY="${dataFromBinary}")

foreach(service clock sound)
    include(${CMAKE_CURRENT_LIST_DIR}/${service}.cmake)
endforeach()

# Graphics: platform_graphics_gl draws into the SDL window of the window
# service's SDL backend (sdlWindowOf), which whoever links it also links.
include(${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl.cmake)
target_link_libraries(platform_graphics_gl_common PUBLIC PkgConfig::EPOXY PkgConfig::SDL2)
add_library(platform_graphics_gl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_context_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_present_sdl.cpp)
target_link_libraries(platform_graphics_gl PRIVATE platform_graphics_gl_common
    PUBLIC platform_graphics_cover platform_picture platform_sdl_gl_context PkgConfig::EPOXY
           PkgConfig::SDL2)
