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
set_target_properties(verlet-assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
