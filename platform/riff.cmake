add_library(platform_riff STATIC ${CMAKE_CURRENT_LIST_DIR}/riff.cpp)
