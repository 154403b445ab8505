add_library(platform_sound_openal STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_openal.cpp)
target_link_libraries(platform_sound_openal PUBLIC PkgConfig::OPENAL platform_activation)

add_library(platform_sound_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_recording.cpp)
