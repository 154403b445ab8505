# Checks of the frame's cost that are not timings: no allocation per frame,
# no work while inactive, and presentation paced to the display (the pacing
# rule itself is tested in tests/platform/graphics/).
# The whole program on the scripted window, a manual clock and the recording
# graphics and sound layers, with a counting allocator.
set(perf_program_backends
    platform_window_scripted platform_clock_manual platform_graphics_recording
    platform_sound_recording GTest::gtest_main)

add_executable(perf_allocation_tests ${CMAKE_CURRENT_LIST_DIR}/allocation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/allocation_counter.cpp)
target_link_libraries(perf_allocation_tests PRIVATE test_program_run)
verlet_link_program(perf_allocation_tests ${perf_program_backends})
# The counter names the functions on a call stack through the dynamic symbols.
set_target_properties(perf_allocation_tests PROPERTIES ENABLE_EXPORTS ON)
gtest_discover_tests(perf_allocation_tests)

add_executable(perf_idle_tests ${CMAKE_CURRENT_LIST_DIR}/idle_test.cpp)
target_link_libraries(perf_idle_tests PRIVATE test_program_run)
verlet_link_program(perf_idle_tests ${perf_program_backends})
gtest_discover_tests(perf_idle_tests)

# The real SDL window and OpenGL layer on an X server of their own.
add_executable(perf_pacing_tests ${CMAKE_CURRENT_LIST_DIR}/pacing_test.cpp)
target_link_libraries(perf_pacing_tests PRIVATE test_program_run)
verlet_link_program(perf_pacing_tests
    platform_window_sdl platform_clock_sdl platform_graphics_gl platform_sound_recording
    PkgConfig::SDL2 GTest::gtest_main)
# Every refresh rate of the table (0: the display's own) at once on one X
# server of the test's own; alone, so that other tests do not starve its
# frames.
verlet_test_tools(found TESTS perf_pacing_under_x TOOLS xvfb-run)
if(found)
    add_test(NAME perf_pacing_under_x
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                     ${CMAKE_CURRENT_SOURCE_DIR}/pacing_rates.sh $<TARGET_FILE:perf_pacing_tests>
                     0 50 59.94 60 75 90 100 120 144 165 240)
    set_tests_properties(perf_pacing_under_x PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
endif()
