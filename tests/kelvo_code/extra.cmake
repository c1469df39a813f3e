# tiny.so: a plug-in library the CFragment tests load.
add_library(kelvo_code_tiny MODULE ${CMAKE_CURRENT_LIST_DIR}/fragment/tiny_fragment.cpp)
set_target_properties(kelvo_code_tiny PROPERTIES PREFIX "" OUTPUT_NAME tiny
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fragments)
if(TARGET test_kelvo_code)
  add_dependencies(test_kelvo_code kelvo_code_tiny)
endif()
