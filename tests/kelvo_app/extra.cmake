# script_demo: a small program the script-driving test runs as a child process.
if(TARGET kelvo)
  add_executable(script_demo ${CMAKE_CURRENT_LIST_DIR}/demo/script_demo.cpp)
  set_target_properties(script_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(script_demo PRIVATE kelvo)
  if(TARGET test_kelvo_app)
    add_dependencies(test_kelvo_app script_demo)
  endif()
endif()
