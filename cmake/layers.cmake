# How the folders' libraries see each other's headers, the warnings every
# target is built with, and the list of the program's libraries that the
# layering checks read.

# Every source includes by path from the top ("physics/world.h"), but no
# target sees the whole tree: a folder's headers are reached only through
# <build>/include/<folder>/, which holds nothing but a link named <folder> to
# the source folder. verlet_folder_headers gives that include folder to a
# library and, through the link, to whoever links the library; so a file can
# include only the headers of its own folder and of the libraries it links.
function(verlet_folder_headers target folder)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    if(NOT IS_SYMLINK ${root}/${folder})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# The warnings, for every target of the project (verlet_apply_warnings).
add_library(verlet_warnings INTERFACE)
target_compile_options(verlet_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VERLET_WERROR}>:-Werror>)

# The targets defined in dir and the folders below it.
function(verlet_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        verlet_targets_below(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives verlet_warnings to every compiled target of the project, so that a
# target added anywhere gets them without asking.
function(verlet_apply_warnings)
    verlet_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(imported ${target} IMPORTED)
        get_target_property(alias ${target} ALIASED_TARGET)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           AND NOT imported AND NOT alias)
            target_link_libraries(${target} PRIVATE verlet_warnings)
        endif()
    endforeach()
endfunction()

# The program's folders, bottom to top; folders in one entry stand side by
# side. The include check and the archive check read this order.
set(VERLET_LAYERS platform base "settings physics" scenes "render sound recording" app)

# Writes <build>/program_libraries.txt: one line per static library of the
# program's folders, "<layer> <folder> <target> <archive>", for the check that
# calls run downward (tests/layering).
function(verlet_list_program_libraries)
    set(lines "")
    set(index 0)
    foreach(layer IN LISTS VERLET_LAYERS)
        string(REPLACE " " ";" folders "${layer}")
        foreach(folder IN LISTS folders)
            get_property(added DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
            if(NOT ${PROJECT_SOURCE_DIR}/${folder} IN_LIST added)
                continue()
            endif()
            verlet_targets_below(${PROJECT_SOURCE_DIR}/${folder} targets)
            foreach(target IN LISTS targets)
                get_target_property(type ${target} TYPE)
                if(type STREQUAL "STATIC_LIBRARY")
                    string(APPEND lines "${index} ${folder} ${target} $<TARGET_FILE:${target}>\n")
                endif()
            endforeach()
        endforeach()
        math(EXPR index "${index} + 1")
    endforeach()
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/program_libraries.txt CONTENT "${lines}")
endfunction()
