# The browser's backends of the services (scripts/build-web): the window and
# the clock over Emscripten's HTML5 library, the OpenGL backend on WebGL 2,
# and the OpenAL backend on Emscripten's OpenAL over Web Audio.
add_library(platform_matrix STATIC ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp)

add_library(platform_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)
target_link_libraries(platform_picture PUBLIC platform_files PRIVATE web_stb)

include(${CMAKE_CURRENT_LIST_DIR}/icon/icon.cmake)
target_link_libraries(platform_window_icon PRIVATE web_stb)
add_library(platform_activation STATIC ${CMAKE_CURRENT_LIST_DIR}/activation.cpp)
add_library(platform_window_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_core.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_classes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_error_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_queue.cpp)
target_link_libraries(platform_window_web PUBLIC platform_window_icon platform_activation)

add_library(platform_clock_web STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_web.cpp)

add_library(platform_graphics_webgl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_context_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_present_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_shader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_gl_texture.cpp)
target_link_libraries(platform_graphics_webgl PUBLIC platform_matrix platform_picture
                                                     "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2")

add_library(platform_sound_openal_web STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_openal.cpp)
target_include_directories(platform_sound_openal_web SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/web/include)
target_link_libraries(platform_sound_openal_web PUBLIC openal platform_activation)
