# What the zip and the installer hold: the executable with its data folder
# beside it (the settings, pictures and sounds, found there from wherever the
# program is started, platform/data_folder_win32.cpp) and the licence.
install(TARGETS verlet-demo RUNTIME DESTINATION .)
include(${PROJECT_SOURCE_DIR}/cmake/shipped-assets.cmake)
verlet_install_assets(${PROJECT_SOURCE_DIR}/assets data)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
