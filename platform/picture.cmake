# The 4x4 matrices of the graphics service and the picture loader (stb_image)
# its backends and the asset tools share.
add_library(platform_matrix STATIC ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp)

add_library(platform_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)
target_link_libraries(platform_picture PUBLIC platform_files)
