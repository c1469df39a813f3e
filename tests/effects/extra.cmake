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
