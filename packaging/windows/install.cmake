# What the zip and the installer hold: the executable with its data folder
# beside it (the settings, pictures and sounds, found there from wherever the
# program is started, platform/data_folder_win32.cpp) and the licence.
install(TARGETS verlet-demo RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION data
        FILES_MATCHING PATTERN "*.xml" PATTERN "*.png" PATTERN "*.wav" PATTERN "icons" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
