# The web export's program runs start the authoring program on a show that vorn_web_show writes; the
# printing tests start the rooms in-process with the shipped resources, and the printing road runs the
# program itself over the sample show.
add_executable(vorn_web_show ${CMAKE_CURRENT_LIST_DIR}/tools/MakeWebShow.cpp)
target_link_libraries(vorn_web_show PRIVATE vorn_engine pixwell kelvo)
set_target_properties(vorn_web_show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET test_effects AND TARGET vornstudio)
  add_dependencies(test_effects vornstudio vornplayer vorn_resources vorn_web_show)
  # The out room's tests make show pages with the engine's own page code.
  target_link_libraries(test_effects PRIVATE vorn_showwriter)
  if(TARGET vorn_sample)
    add_dependencies(test_effects vorn_sample)
  endif()
endif()
# The animate room's program runs open a show that vorn_animate_show writes with the engine's own save;
# its preview tests load a transition of their own that plays a chosen update table.
add_executable(vorn_animate_show ${CMAKE_CURRENT_LIST_DIR}/tools/MakeAnimateShow.cpp)
target_link_libraries(vorn_animate_show PRIVATE vorn_showwriter)
set_target_properties(vorn_animate_show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_library(test_plugin_tabletrans MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/tabletrans.cpp)
target_link_libraries(test_plugin_tabletrans PRIVATE vorn_plugin_api kelvo)
set_target_properties(test_plugin_tabletrans PROPERTIES PREFIX "" OUTPUT_NAME tabletrans
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/effects_plugins
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

if(TARGET test_effects)
  add_dependencies(test_effects vorn_plugins vorn_animate_show test_plugin_tabletrans)
  target_link_libraries(test_effects PRIVATE vorn_showwriter)
endif()
# The text effects road ends with the player showing the saved page.
if(TARGET test_effects AND TARGET vornplayer)
  add_dependencies(test_effects vornplayer)
endif()

# Five transition names for the show builder's shuffle.
add_library(test_plugin_fivenames MODULE ${CMAKE_CURRENT_LIST_DIR}/plugins/fivenames.cpp)
target_link_libraries(test_plugin_fivenames PRIVATE vorn_plugin_api kelvo)
set_target_properties(test_plugin_fivenames PROPERTIES PREFIX "" OUTPUT_NAME fivenames
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/builder_plugins
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(TARGET test_effects)
  add_dependencies(test_effects test_plugin_fivenames)
endif()
