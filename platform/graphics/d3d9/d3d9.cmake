# The Direct3D 9 backend of the graphics service, the Windows program's
# (windows.cmake): the device, its present and pacing, textures from the
# program's picture loader.
add_library(platform_graphics_d3d9 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/d3d9_cover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/d3d9_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/d3d9_present.cpp
    ${CMAKE_CURRENT_LIST_DIR}/d3d9_texture.cpp)
target_link_libraries(platform_graphics_d3d9 PUBLIC platform_graphics_cover platform_mipmap_chain
                                                    platform_present_pacing
                                                    platform_window_win32 d3d9 winmm)
