# The backends the tests and tools link in place of the real ones, the same
# on every platform.
# Window: windows and messages held in memory, sized on the frame model.
add_library(platform_window_scripted STATIC ${CMAKE_CURRENT_LIST_DIR}/window/window_scripted.cpp)
target_link_libraries(platform_window_scripted PUBLIC platform_window_common
                                                      platform_window_frame_adjust)

# Graphics: records every call and can simulate failures.
add_library(platform_graphics_recording STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics/graphics_recording.cpp)
target_link_libraries(platform_graphics_recording PUBLIC platform_graphics_cover platform_picture)
