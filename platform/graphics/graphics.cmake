# The graphics service (graphics.h): the 4x4 matrices it shares with the
# renderer, and the device's fixed-function state with its cover analysis,
# which every backend and the recording double share, so that tests check the
# analysis on the draws it records.
add_library(platform_matrix STATIC ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp)

add_library(platform_graphics_cover STATIC
    ${CMAKE_CURRENT_LIST_DIR}/graphics_fixed_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_cover.cpp)
target_link_libraries(platform_graphics_cover PUBLIC platform_matrix)

# The pacing rule every present follows (present_pacing.h): pure logic, the
# same for every platform's graphics backend.
add_library(platform_present_pacing STATIC ${CMAKE_CURRENT_LIST_DIR}/present_pacing.cpp)

# The mipmap chain every backend makes from a padded picture.
add_library(platform_mipmap_chain STATIC ${CMAKE_CURRENT_LIST_DIR}/mipmap_chain.cpp)
target_link_libraries(platform_mipmap_chain PUBLIC platform_picture)
