# GoogleTest for the tests run under Wine: compiled from Debian's source
# (googletest, in /usr/src/googletest) with the cross compiler.
set(googletestSource /usr/src/googletest CACHE PATH "GoogleTest's source folder")
if(NOT EXISTS ${googletestSource}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest source in ${googletestSource} (Debian's googletest package)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${googletestSource} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest's own build names them GTest::gtest, GTest::gtest_main,
# GTest::gmock and GTest::gmock_main, as the installed package does.
