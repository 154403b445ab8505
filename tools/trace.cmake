# verlet-trace: the simulation alone, printed as CSV (build/verlet-trace).
add_executable(verlet-trace
    ${CMAKE_CURRENT_LIST_DIR}/trace/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trace/trace_options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/body_csv.cpp)
target_link_libraries(verlet-trace PRIVATE verlet_core verlet_tool_common)
set_target_properties(verlet-trace PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
