# verlet-capture: the program with its real renderer and sound bank, run on
# SDL's offscreen video, OpenAL Soft's loopback mix and a manual clock.
add_executable(verlet-capture
    ${CMAKE_CURRENT_LIST_DIR}/capture/capture_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/capture_options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/capture/capture_outputs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/body_csv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/progress.cpp)
target_link_libraries(verlet-capture PRIVATE verlet_tool_media)
verlet_link_program(verlet-capture
    platform_window_sdl platform_clock_manual platform_graphics_gl platform_sound_openal
    platform_sound_work_inline platform_stop_signals_posix)
set_target_properties(verlet-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The video (--video) through FFmpeg's libraries where they are found;
# without them the tool writes no video and says so.
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
if(FFMPEG_FOUND)
    target_sources(verlet-capture PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capture/video_ffmpeg.cpp)
    target_link_libraries(verlet-capture PRIVATE PkgConfig::FFMPEG)
else()
    message(STATUS "FFmpeg's libraries not found: verlet-capture writes no video "
                   "(scripts/setup installs them)")
    target_sources(verlet-capture PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capture/video_none.cpp)
endif()
