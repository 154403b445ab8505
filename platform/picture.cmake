# The picture loader the graphics backends and the asset tools share: PNG
# through libpng, JPEG through libjpeg-turbo (cmake/picture-libraries.cmake),
# BMP and TGA through stb_image.
add_library(platform_picture STATIC
    ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_png.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_jpeg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_stb.cpp)
target_link_libraries(platform_picture PUBLIC platform_files PRIVATE picture_png picture_jpeg)
