# The end-to-end tests run the program itself.
if(TARGET test_shell AND TARGET vornstudio)
  add_dependencies(test_shell vornstudio vorn_resources)
endif()

# The files the road drops, written into a folder (docs/rooms/pictures.vs uses them).
if(TARGET vorn_shell)
  add_executable(make_drop_files ${CMAKE_CURRENT_LIST_DIR}/tools/make_drop_files.cpp)
  set_target_properties(make_drop_files PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  target_link_libraries(make_drop_files PRIVATE vorn_shell vorn_showwriter JPEG::JPEG PkgConfig::FFMPEG)
  # The show and the picture of the in and seq rooms' road (docs/rooms/strip-pictures.sh uses them).
  add_executable(make_road_show ${CMAKE_CURRENT_LIST_DIR}/tools/make_road_show.cpp)
  set_target_properties(make_road_show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  target_link_libraries(make_road_show PRIVATE vorn_shell vorn_showwriter JPEG::JPEG PkgConfig::FFMPEG)
  if(TARGET test_shell)
    add_dependencies(test_shell make_road_show)
  endif()
endif()

# The drop test pushes SDL's own drop events.
if(TARGET test_shell)
  target_link_libraries(test_shell PRIVATE PkgConfig::SDL2)
endif()

# The in room's scans keep SANE's test backend loaded (../pixwell/SaneTestBackend.h).
if(TARGET test_shell)
  pkg_get_variable(VORN_SANE_LIBDIR sane-backends libdir)
  target_compile_definitions(test_shell PRIVATE VORN_SANE_TEST_BACKEND="${VORN_SANE_LIBDIR}/sane/libsane-test.so.1")
endif()
