# The end-to-end tests run the program itself.
if(TARGET test_shell AND TARGET vornstudio)
  add_dependencies(test_shell vornstudio vorn_resources)
endif()
