# What the browser build (and the Windows build, windows/dependencies.cmake)
# links instead of the desktop's packages: TinyXML
# compiled from Debian's source package (web/tinyxml-source unpacks it),
# stb_image from the system's headers, and Emscripten's own WebGL, OpenAL and
# HTML5 libraries.
set(VERLET_TINYXML_SOURCE "" CACHE PATH "Debian's TinyXML source folder (web/tinyxml-source)")
if(NOT EXISTS ${VERLET_TINYXML_SOURCE}/tinyxml.cpp)
    message(FATAL_ERROR "VERLET_TINYXML_SOURCE must name an unpacked TinyXML source folder")
endif()
add_library(web_tinyxml STATIC
    ${VERLET_TINYXML_SOURCE}/tinyxml.cpp
    ${VERLET_TINYXML_SOURCE}/tinystr.cpp
    ${VERLET_TINYXML_SOURCE}/tinyxmlerror.cpp
    ${VERLET_TINYXML_SOURCE}/tinyxmlparser.cpp)
target_include_directories(web_tinyxml SYSTEM PUBLIC ${VERLET_TINYXML_SOURCE})
target_compile_options(web_tinyxml PRIVATE -w) # not our code
add_library(PkgConfig::TINYXML ALIAS web_tinyxml)

# The stb headers through a folder that holds only a link to them, so that
# nothing else of the system's include folder meets Emscripten's headers.
set(stbInclude ${CMAKE_BINARY_DIR}/stb-include)
file(MAKE_DIRECTORY ${stbInclude})
file(CREATE_LINK /usr/include/stb ${stbInclude}/stb SYMBOLIC)
add_library(web_stb INTERFACE)
target_include_directories(web_stb SYSTEM INTERFACE ${stbInclude})
