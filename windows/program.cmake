# verlet-demo.exe: the program on the Windows backends, a program of the
# graphical subsystem, with the icon (group icon 101, made from the icon
# pictures with icotool) and the manifest as resources. Included from app/.
set(iconFile ${CMAKE_CURRENT_BINARY_DIR}/verlet-demo.ico)
set(iconPictures "")
foreach(size IN LISTS VERLET_ICON_SIZES)
    list(APPEND iconPictures ${VERLET_ICON_DIR}/icon-${size}.png)
endforeach()
find_program(ICOTOOL icotool REQUIRED)
add_custom_command(OUTPUT ${iconFile}
    COMMAND ${ICOTOOL} --create --output=${iconFile} ${iconPictures}
    DEPENDS ${iconPictures} VERBATIM
    COMMENT "Making the program's icon")
configure_file(${PROJECT_SOURCE_DIR}/windows/resources.rc.in ${CMAKE_CURRENT_BINARY_DIR}/resources.rc
               @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/resources.rc PROPERTIES
    OBJECT_DEPENDS "${iconFile};${PROJECT_SOURCE_DIR}/windows/verlet-demo.manifest")

add_executable(verlet-demo WIN32 main.cpp ${CMAKE_CURRENT_BINARY_DIR}/resources.rc)
verlet_link_program(verlet-demo
    platform_window_win32 platform_clock_win32 platform_graphics_d3d9 platform_sound_dsound
    platform_sound_work_thread platform_data_folder platform_standard_streams_win32
    platform_stop_signals_win32)
set_target_properties(verlet-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_compile_definitions(verlet-demo PRIVATE VERLET_VERSION="${PROJECT_VERSION}")

include(${PROJECT_SOURCE_DIR}/packaging/windows/install.cmake)
