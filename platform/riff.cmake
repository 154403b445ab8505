add_library(platform_riff STATIC ${CMAKE_CURRENT_LIST_DIR}/riff.cpp)
target_link_libraries(platform_riff PUBLIC platform_files)
