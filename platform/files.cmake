# Opening the files the program reads only when they are regular files of a
# sane size (regular_file.h).
add_library(platform_files STATIC ${CMAKE_CURRENT_LIST_DIR}/regular_file.cpp)
