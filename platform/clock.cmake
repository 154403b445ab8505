# The millisecond clock: SDL's for the program, a manual one for the capture
# tool and the tests.
add_library(platform_clock_sdl STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_sdl.cpp)
target_link_libraries(platform_clock_sdl PUBLIC PkgConfig::SDL2)

add_library(platform_clock_manual STATIC ${CMAKE_CURRENT_LIST_DIR}/clock_manual.cpp)
