# The PNG and JPEG decoders of the picture loader: libpng (with zlib) and
# libjpeg-turbo through its libjpeg API, as targets picture_png and
# picture_jpeg. On the Linux desktop they are Debian's packages, so that
# security fixes reach users through the system. The browser and Windows
# builds, and the fuzz build (whose decoders carry the sanitizers too), compile
# the same libraries from Debian's source packages, which
# cmake/unpack-debian-sources unpacks into VERLET_DEBIAN_SOURCES, so that every
# platform decodes a picture to the same pixels.
if("${VERLET_DEBIAN_SOURCES}" STREQUAL "")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
    pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
    add_library(picture_png INTERFACE)
    target_link_libraries(picture_png INTERFACE PkgConfig::LIBPNG)
    add_library(picture_jpeg INTERFACE)
    target_link_libraries(picture_jpeg INTERFACE PkgConfig::LIBJPEG)
    return()
endif()

function(verlet_source_folder package file result)
    set(folder ${VERLET_DEBIAN_SOURCES}/${package})
    if(NOT EXISTS ${folder}/${file})
        message(FATAL_ERROR "${folder}/${file} is missing: VERLET_DEBIAN_SOURCES must name the "
                            "folder cmake/unpack-debian-sources unpacked into")
    endif()
    set(${result} ${folder} PARENT_SCOPE)
endfunction()

# Not our code: built as it comes, without our warnings.
function(verlet_foreign_library name folder)
    list(TRANSFORM ARGN PREPEND ${folder}/)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} SYSTEM PUBLIC ${folder})
    target_compile_options(${name} PRIVATE -w)
endfunction()

verlet_source_folder(zlib zlib.h zlibSource)
verlet_foreign_library(picture_zlib ${zlibSource} adler32.c compress.c crc32.c deflate.c
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)

# libpng as its own build configures it by default (the prebuilt
# pnglibconf.h), without the processor-specific filter code.
verlet_source_folder(libpng1.6 png.h pngSource)
verlet_foreign_library(picture_png ${pngSource} png.c pngerror.c pngget.c pngmem.c pngpread.c
    pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c
    pngwtran.c pngwutil.c)
set(pngConfig ${CMAKE_BINARY_DIR}/picture-libraries/png)
configure_file(${pngSource}/scripts/pnglibconf.h.prebuilt ${pngConfig}/pnglibconf.h COPYONLY)
target_include_directories(picture_png SYSTEM PUBLIC ${pngConfig})
target_compile_definitions(picture_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_MIPS_MSA_OPT=0
                                               PNG_POWERPC_VSX_OPT=0 PNG_INTEL_SSE_OPT=0)
target_link_libraries(picture_png PUBLIC picture_zlib)

# libjpeg-turbo's 8-bit libjpeg (version 6.2 API, as Debian's libjpeg62-turbo),
# with arithmetic coding and the memory source, without SIMD.
verlet_source_folder(libjpeg-turbo jpeglib.h jpegSource)
file(STRINGS ${jpegSource}/CMakeLists.txt jpegVersionLine REGEX "^set\\(VERSION [0-9.]+\\)")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" VERSION "${jpegVersionLine}")
string(REPLACE "." ";" jpegVersionParts ${VERSION})
list(GET jpegVersionParts 0 jpegMajor)
list(GET jpegVersionParts 1 jpegMinor)
list(GET jpegVersionParts 2 jpegRevision)
math(EXPR LIBJPEG_TURBO_VERSION_NUMBER "${jpegMajor} * 1000000 + ${jpegMinor} * 1000 + ${jpegRevision}")
set(JPEG_LIB_VERSION 62)
set(BITS_IN_JSAMPLE 8)
set(C_ARITH_CODING_SUPPORTED 1)
set(D_ARITH_CODING_SUPPORTED 1)
set(MEM_SRCDST_SUPPORTED 1)
set(BUILD "debian")
set(INLINE "__inline__ __attribute__((always_inline))")
set(THREAD_LOCAL "__thread")
set(CMAKE_PROJECT_NAME libjpeg-turbo)
math(EXPR SIZE_T "${CMAKE_SIZEOF_VOID_P}")
set(HAVE_BUILTIN_CTZL 1)
if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND WIN32)
    set(HAVE_BUILTIN_CTZL 0) # unsigned long is smaller than size_t there
endif()
set(COPYRIGHT_YEAR "1991-2023")
set(jpegConfig ${CMAKE_BINARY_DIR}/picture-libraries/jpeg)
configure_file(${jpegSource}/jconfig.h.in ${jpegConfig}/jconfig.h)
configure_file(${jpegSource}/jconfigint.h.in ${jpegConfig}/jconfigint.h)
configure_file(${jpegSource}/jversion.h.in ${jpegConfig}/jversion.h)
verlet_foreign_library(picture_jpeg ${jpegSource} jcapimin.c jcapistd.c jccoefct.c jccolor.c
    jcdctmgr.c jchuff.c jcicc.c jcinit.c jcmainct.c jcmarker.c jcmaster.c jcomapi.c jcparam.c
    jcphuff.c jcprepct.c jcsample.c jctrans.c jdapimin.c jdapistd.c jdatadst.c jdatasrc.c
    jdcoefct.c jdcolor.c jddctmgr.c jdhuff.c jdicc.c jdinput.c jdmainct.c jdmarker.c jdmaster.c
    jdmerge.c jdphuff.c jdpostct.c jdsample.c jdtrans.c jerror.c jfdctflt.c jfdctfst.c
    jfdctint.c jidctflt.c jidctfst.c jidctint.c jidctred.c jquant1.c jquant2.c jutils.c
    jmemmgr.c jmemnobs.c jaricom.c jcarith.c jdarith.c jsimd_none.c)
target_include_directories(picture_jpeg SYSTEM PUBLIC ${jpegConfig})
