# How the process starts and is asked to stop: its standard streams made safe
# before any library opens a file, and SIGTERM, SIGINT and SIGHUP turned into
# the normal shutdown with a bound on how long it may take.
# Windows has its own (windows.cmake).
if(VERLET_PLATFORM STREQUAL "windows")
    return()
endif()
add_library(platform_standard_streams_posix STATIC
    ${CMAKE_CURRENT_LIST_DIR}/standard_streams_posix.cpp)

# Stopping wakes the desktop's SDL loop; the browser page is never sent signals.
if(NOT VERLET_PLATFORM STREQUAL "linux")
    return()
endif()
find_package(Threads REQUIRED)
add_library(platform_stop_signals_posix STATIC ${CMAKE_CURRENT_LIST_DIR}/stop_signals_posix.cpp)
target_link_libraries(platform_stop_signals_posix PUBLIC PkgConfig::SDL2 Threads::Threads)
