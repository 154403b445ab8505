# What the browser and the Windows builds link instead of the desktop's
# packages: the libraries compiled from Debian's own source packages, which
# cmake/unpack-debian-sources unpacks into VERLET_DEBIAN_SOURCES (TinyXML here;
# libpng, zlib and libjpeg-turbo in cmake/picture-libraries.cmake),
# and stb_image from the system's headers.
set(VERLET_DEBIAN_SOURCES "" CACHE PATH
    "The folder cmake/unpack-debian-sources unpacked Debian's source packages into")

# The folder of one unpacked source package, checked for a file it must hold.
function(verlet_debian_source package file out)
    set(folder ${VERLET_DEBIAN_SOURCES}/${package})
    if(NOT EXISTS ${folder}/${file})
        message(FATAL_ERROR "${folder}/${file} is missing: VERLET_DEBIAN_SOURCES must name the "
                            "folder cmake/unpack-debian-sources unpacked into")
    endif()
    set(${out} ${folder} PARENT_SCOPE)
endfunction()

verlet_debian_source(tinyxml tinyxml.cpp tinyxmlSource)
add_library(debian_tinyxml STATIC
    ${tinyxmlSource}/tinyxml.cpp
    ${tinyxmlSource}/tinystr.cpp
    ${tinyxmlSource}/tinyxmlerror.cpp
    ${tinyxmlSource}/tinyxmlparser.cpp)
target_include_directories(debian_tinyxml SYSTEM PUBLIC ${tinyxmlSource})
target_compile_options(debian_tinyxml PRIVATE -w) # not our code
add_library(PkgConfig::TINYXML ALIAS debian_tinyxml)

# The stb headers through a folder that holds only a link to them, so that
# nothing else of the system's include folder meets Emscripten's or
# MinGW-w64's headers.
set(stbInclude ${CMAKE_BINARY_DIR}/stb-include)
file(MAKE_DIRECTORY ${stbInclude})
file(CREATE_LINK /usr/include/stb ${stbInclude}/stb SYMBOLIC)
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${stbInclude})
