# verlet-assetgen writes the default pictures and sounds of assets/.
add_executable(verlet-assetgen
    assetgen/main.cpp
    assetgen/paint.cpp
    assetgen/wood.cpp
    assetgen/ball.cpp
    assetgen/spring.cpp
    assetgen/background.cpp
    assetgen/sounds.cpp
    assetgen/icons.cpp)
target_link_libraries(verlet-assetgen PRIVATE verlet_tool_media)
set_target_properties(verlet-assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

if(VERLET_TESTS)
    add_test(NAME assetgen.reproduces_committed_assets
             COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:verlet-assetgen>
                     -DSCRATCH=${PROJECT_BINARY_DIR}/assetgen-check
                     -DCOMMITTED=${PROJECT_SOURCE_DIR}/assets
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/assetgen/compare_assets.cmake)
endif()
