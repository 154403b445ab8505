# The window service, with a real backend for the program and a scripted one
# for tests and tools.
include(${CMAKE_CURRENT_LIST_DIR}/window_common.cmake)

# SDL loads Xlib itself; window_x11.cpp reaches the same Xlib for what SDL
# leaves out (a lost connection, a window destroyed by another client).
add_library(platform_window_sdl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_box_elsewhere.cpp
    ${CMAKE_CURRENT_LIST_DIR}/video_driver_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_wayland.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_keys.cpp)
# A stop request (stop_signals.h) is a close of the window.
target_link_libraries(platform_window_sdl PUBLIC platform_window_common platform_gl_context_sdl
                      platform_stop_signals_posix PkgConfig::SDL2
                      PkgConfig::WAYLAND_CLIENT
                      PRIVATE X11::X11)

add_library(platform_window_scripted STATIC ${CMAKE_CURRENT_LIST_DIR}/window_scripted.cpp)
target_link_libraries(platform_window_scripted PUBLIC platform_window_common)

# Where the installed program finds its data, relative to its executable.
add_library(platform_data_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/data_folder_posix.cpp)
file(RELATIVE_PATH dataFromBinary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/verlet-demo)
target_compile_definitions(platform_data_folder PRIVATE VERLET_DATA_FROM_BINARY="${dataFromBinary}")
