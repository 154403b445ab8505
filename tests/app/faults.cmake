# The whole program on bad settings and broken files (verlet-capture run as a
# process: the real start-up, renderer and sound bank, headless), and over
# platform layers that fail.
add_executable(robustness_program_tests bad_settings_test.cpp)
# Only the readers' limits, from their headers; the program runs as a process.
target_link_libraries(robustness_program_tests PRIVATE verlet_settings verlet_sound platform_picture
    test_shipped_settings GTest::gtest_main)
target_compile_definitions(robustness_program_tests PRIVATE
    VERLET_ASSETS="${PROJECT_SOURCE_DIR}/assets" VERLET_CAPTURE="$<TARGET_FILE:verlet-capture>")
add_dependencies(robustness_program_tests verlet-capture)
gtest_discover_tests(robustness_program_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)

# The whole program on the scripted window, recording graphics and recording
# sound layers, with their faults.
add_executable(robustness_fault_tests platform_faults_test.cpp)
target_link_libraries(robustness_fault_tests PRIVATE test_program_run test_shipped_settings)
verlet_link_program(robustness_fault_tests
    platform_window_scripted platform_clock_manual platform_graphics_recording
    platform_sound_recording GTest::gtest_main)
target_compile_definitions(robustness_fault_tests PRIVATE
                           VERLET_ASSETS="${PROJECT_SOURCE_DIR}/assets")
gtest_discover_tests(robustness_fault_tests)
