# ALSA, which the sound library tries after the sound server, is kept quiet
# through its own error handler (sound_quiet.h).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
add_library(platform_sound_openal STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_openal.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/sound_quiet_alsa.cpp)
target_link_libraries(platform_sound_openal PUBLIC PkgConfig::OPENAL PkgConfig::ALSA
                                                   platform_activation)

# Where the work on the device runs (sound_work.h), the linker's choice: the
# program's device may keep a caller waiting for as long as its server likes,
# so its work has a thread of its own; the capture tool's loopback mix and
# the recording backend answer at once, and their bank is ready at a known
# frame.
find_package(Threads REQUIRED)
add_library(platform_sound_work_thread STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_work_thread.cpp)
target_link_libraries(platform_sound_work_thread PUBLIC Threads::Threads)
add_library(platform_sound_work_inline STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_work_inline.cpp)

add_library(platform_sound_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_recording.cpp)
target_link_libraries(platform_sound_recording PUBLIC platform_sound_work_inline)
