# Regenerates the assets into a scratch folder and checks that every file the
# generator writes is byte for byte the committed one in assets/.
# Run with -DGENERATOR=... -DSCRATCH=... -DCOMMITTED=...
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "verlet-assetgen failed: ${result}")
endif()
file(GLOB_RECURSE generated RELATIVE ${SCRATCH} ${SCRATCH}/*)
foreach(name ${generated})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${COMMITTED}/${name}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "assets/${name} differs from the generator's output; run scripts/make-assets")
    endif()
endforeach()
