# Run with cmake -DROOT=<source tree> -P: fails when a folder includes a
# header of a folder above it. Bottom to top, each folder may include its own
# headers and those of the folders before it in this list; settings/ and
# physics/ stand side by side and do not include each other, and neither do
# render/ and sound/.
cmake_policy(SET CMP0057 NEW) # IN_LIST

set(layers platform base "settings physics" scenes "render sound" app tools)

set(below "")
set(failures "")
foreach(layer IN LISTS layers)
    string(REPLACE " " ";" folders "${layer}")
    foreach(folder IN LISTS folders)
        set(allowed ${below} ${folder})
        file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
        foreach(source IN LISTS sources)
            file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
            foreach(line IN LISTS includes)
                string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
                if(NOT target IN_LIST allowed)
                    file(RELATIVE_PATH shown "${ROOT}" "${source}")
                    list(APPEND failures "${shown}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(APPEND below ${folders})
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Includes that run upward:\n  ${text}")
endif()
