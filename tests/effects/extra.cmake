# The printing tests start the program's rooms in-process with the shipped resources; the road runs the
# program itself over the sample show.
if(TARGET test_effects)
  add_dependencies(test_effects vorn_resources)
  if(TARGET vornstudio AND TARGET vorn_sample)
    add_dependencies(test_effects vornstudio vorn_sample)
  endif()
endif()
