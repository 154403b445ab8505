# The browser's backends of the services (scripts/build-web): the window and
# the clock over Emscripten's HTML5 library, the OpenGL backend on WebGL 2,
# and the OpenAL backend on Emscripten's OpenAL over Web Audio.
target_link_libraries(platform_picture PRIVATE stb_headers)

target_link_libraries(platform_window_icon PRIVATE stb_headers)
add_library(platform_window_web STATIC ${CMAKE_CURRENT_LIST_DIR}/window/window_web.cpp)
target_link_libraries(platform_window_web PUBLIC platform_window_common platform_window_frame_adjust)

add_library(platform_clock_web STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_web.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl.cmake)
add_library(platform_graphics_webgl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_context_web.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics/gl/gl_present_web.cpp)
# The layer needs no WebGL extension: enabling all of them costs start-up time.
target_link_libraries(platform_graphics_webgl PRIVATE platform_graphics_gl_common
                                              PUBLIC platform_graphics_cover platform_picture "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2"
                                              "-sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0")

add_library(platform_sound_openal_web STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_openal.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/sound_work_inline.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/sound_quiet_none.cpp)
target_include_directories(platform_sound_openal_web SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/web/include)
target_link_libraries(platform_sound_openal_web PUBLIC openal platform_activation)
