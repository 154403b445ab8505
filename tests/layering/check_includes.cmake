# Run with cmake -DROOT=<source tree> -P: fails when a folder includes a
# header of a folder above it, in any form: "render/renderer.h",
# <render/renderer.h>, "../render/renderer.h" or "./../render/renderer.h".
# Bottom to top, each folder may include its own headers and those of the
# folders before it in this list; settings/ and physics/ stand side by side
# and do not include each other, and neither do render/, sound/ and
# recording/.
cmake_policy(SET CMP0057 NEW) # IN_LIST

set(layers platform base "settings physics" scenes "render sound recording" app tools)
set(folders "")
foreach(layer IN LISTS layers)
    string(REPLACE " " ";" inLayer "${layer}")
    list(APPEND folders ${inLayer})
endforeach()

# The project folder a header named in an include of source resolves to, or
# "" when it is none of them (a system or library header).
function(included_folder source name out)
    get_filename_component(here "${source}" DIRECTORY)
    set(resolved "")
    if(name MATCHES "^\\.\\.?/" OR EXISTS "${here}/${name}")
        # Found beside the including file first, as the compiler does.
        get_filename_component(resolved "${name}" ABSOLUTE BASE_DIR "${here}")
        file(RELATIVE_PATH resolved "${ROOT}" "${resolved}")
    else()
        set(resolved "${name}")
    endif()
    string(REGEX MATCH "^[^/]+" top "${resolved}")
    if(resolved MATCHES "/" AND top IN_LIST folders)
        set(${out} "${top}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

set(below "")
set(failures "")
foreach(layer IN LISTS layers)
    string(REPLACE " " ";" inLayer "${layer}")
    foreach(folder IN LISTS inLayer)
        set(allowed ${below} ${folder})
        file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp"
             "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/*.cc" "${ROOT}/${folder}/*.cpp")
        foreach(source IN LISTS sources)
            file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
            foreach(line IN LISTS includes)
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" name
                       "${line}")
                included_folder("${source}" "${name}" target)
                if(target AND NOT target IN_LIST allowed)
                    file(RELATIVE_PATH shown "${ROOT}" "${source}")
                    list(APPEND failures "${shown}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(APPEND below ${inLayer})
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Includes that run upward:\n  ${text}")
endif()
