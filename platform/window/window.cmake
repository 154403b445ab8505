# What every window backend shares: the core (queue, dispatch, close and
# destroy, keys, activation), the frame model, the class registry, the error
# text and the icon; and whether the application is active, announced by the
# window backends and heard by the sound backend.
include(${CMAKE_CURRENT_LIST_DIR}/icon/icon.cmake)

add_library(platform_activation STATIC ${CMAKE_CURRENT_LIST_DIR}/activation.cpp)

add_library(platform_window_common STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_classes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_error_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_queue.cpp)
target_link_libraries(platform_window_common PUBLIC platform_window_icon platform_activation)

# adjustWindowRect on the frame model, for every backend but Win32's, which
# asks the system's own frame metrics.
add_library(platform_window_frame_adjust STATIC ${CMAKE_CURRENT_LIST_DIR}/window_frame_adjust.cpp)
target_link_libraries(platform_window_frame_adjust PUBLIC platform_window_common)
