# Plug-in libraries the plug-in host tests load, in tests/plugins; the tests copy the ones they need
# into folders of their own.
foreach(p alphabeta longname badlayout nolist oddlists testanim endless)
  add_library(test_plugin_${p} MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/${p}.cpp)
  target_link_libraries(test_plugin_${p} PRIVATE vorn_plugin_api kelvo)
  set_target_properties(test_plugin_${p} PROPERTIES PREFIX "" OUTPUT_NAME ${p}
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(TARGET test_engine)
    add_dependencies(test_engine test_plugin_${p})
  endif()
endforeach()
if(TARGET test_engine AND TARGET vorn_plugins)
  add_dependencies(test_engine vorn_plugins vorn_resources)
endif()
