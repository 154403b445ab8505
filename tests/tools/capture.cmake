# The whole program end to end, through the capture tool on the default assets.
add_executable(capture_tests capture_tests.cpp capture_run.cpp)
target_link_libraries(capture_tests PRIVATE test_small_disk GTest::gtest_main)
target_compile_definitions(capture_tests PRIVATE
    CAPTURE_TOOL="$<TARGET_FILE:verlet-capture>"
    ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_dependencies(capture_tests verlet-capture)
gtest_discover_tests(capture_tests PROPERTIES TIMEOUT 120 ENVIRONMENT "LP_NUM_THREADS=2")
