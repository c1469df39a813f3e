# The printing tests start the program's rooms in-process with the shipped resources.
if(TARGET test_effects)
  add_dependencies(test_effects vorn_resources)
endif()
