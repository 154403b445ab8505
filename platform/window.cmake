# The window service, with a real backend for the program and a scripted one
# for tests and tools.
include(${CMAKE_CURRENT_LIST_DIR}/icon/icon.cmake)

# Whether the application is active: announced by the window backends, heard
# by the sound backend.
add_library(platform_activation STATIC ${CMAKE_CURRENT_LIST_DIR}/activation.cpp)

# What every window backend shares: the core (queue, dispatch, close and
# destroy, keys, activation), the frame model and the class registry.
add_library(platform_window_common STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_classes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_error_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_queue.cpp)
target_link_libraries(platform_window_common PUBLIC platform_window_icon platform_activation)

# SDL loads Xlib itself; window_x11.cpp reaches the same Xlib for what SDL
# leaves out (a lost connection, a window destroyed by another client).
find_package(X11 REQUIRED)
add_library(platform_window_sdl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/video_driver_sdl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_keys.cpp)
target_link_libraries(platform_window_sdl PUBLIC platform_window_common platform_gl_context_sdl
                      PkgConfig::SDL2
                      PkgConfig::WAYLAND_CLIENT
                      PRIVATE X11::X11)

add_library(platform_window_scripted STATIC ${CMAKE_CURRENT_LIST_DIR}/window_scripted.cpp)
target_link_libraries(platform_window_scripted PUBLIC platform_window_common)

# Where the installed program finds its data, relative to its executable.
add_library(platform_data_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/data_folder_posix.cpp)
file(RELATIVE_PATH dataFromBinary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/verlet-demo)
target_compile_definitions(platform_data_folder PRIVATE VERLET_DATA_FROM_BINARY="${dataFromBinary}")
