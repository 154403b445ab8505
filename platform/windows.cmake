# The Windows backends of the services (scripts/build-windows): the window and
# its messages on Win32 itself, the clock on the multimedia timer, the
# graphics on Direct3D 9, the sound on DirectSound, and the data folder
# beside the executable. Tests link the scripted and recording backends, as
# on the desktop.
target_link_libraries(platform_picture PRIVATE stb_headers)

target_link_libraries(platform_window_icon PRIVATE stb_headers)
add_library(platform_window_win32 STATIC ${CMAKE_CURRENT_LIST_DIR}/window/window_win32.cpp)
target_link_libraries(platform_window_win32 PUBLIC platform_window_common platform_wide_text
                                                   user32)

add_library(platform_clock_win32 STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_win32.cpp)
target_link_libraries(platform_clock_win32 PUBLIC winmm)
add_library(platform_clock_manual STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_manual.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/graphics/d3d9/d3d9.cmake)

add_library(platform_sound_dsound STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_dsound.cpp)
target_link_libraries(platform_sound_dsound PUBLIC platform_activation platform_window_win32 dsound
                                                   dxguid)
# The program's device work on a thread of its own, the tests' at once
# (sound_work.h).
add_library(platform_sound_work_thread STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_work_thread.cpp)
add_library(platform_sound_work_inline STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_work_inline.cpp)
add_library(platform_sound_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_recording.cpp)
target_link_libraries(platform_sound_recording PUBLIC platform_sound_work_inline)

add_library(platform_data_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/data_folder_win32.cpp)
target_link_libraries(platform_data_folder PUBLIC platform_wide_text)

# How the process starts and is asked to stop (standard_streams.h,
# stop_signals.h): nothing to open in place of missing standard streams, and
# the console's Ctrl+C, Ctrl+Break and close as requests to stop.
add_library(platform_standard_streams_win32 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/standard_streams_win32.cpp)
add_library(platform_stop_signals_win32 STATIC ${CMAKE_CURRENT_LIST_DIR}/stop_signals_win32.cpp)
