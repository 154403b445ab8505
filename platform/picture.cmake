# The picture loader (stb_image) the graphics backends and the asset tools
# share.
add_library(platform_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/picture.cpp)
target_link_libraries(platform_picture PUBLIC platform_files)
