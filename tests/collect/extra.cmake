# The playback run on a real window presses its key through SDL's own queue.
if(TARGET test_collect)
  target_link_libraries(test_collect PRIVATE PkgConfig::SDL2)
endif()
