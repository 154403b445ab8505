# Opening the files the program reads only when they are regular files of a
# sane size (regular_file.h): over POSIX, or over Windows' wide calls with
# UTF-8 names.
if(WIN32)
    # UTF-8 text to and from the wide strings of the Windows calls.
    add_library(platform_wide_text STATIC ${CMAKE_CURRENT_LIST_DIR}/wide_text_win32.cpp)
    add_library(platform_files STATIC ${CMAKE_CURRENT_LIST_DIR}/regular_file_win32.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/regular_file_read.cpp)
    target_link_libraries(platform_files PUBLIC platform_wide_text)
else()
    add_library(platform_files STATIC ${CMAKE_CURRENT_LIST_DIR}/regular_file.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/regular_file_read.cpp)
endif()

# Where the tools' output files are written and put in place (output_path.h).
if(WIN32)
    add_library(platform_output_path STATIC ${CMAKE_CURRENT_LIST_DIR}/output_path_win32.cpp)
    target_link_libraries(platform_output_path PUBLIC platform_wide_text)
else()
    add_library(platform_output_path STATIC ${CMAKE_CURRENT_LIST_DIR}/output_path_posix.cpp)
endif()
