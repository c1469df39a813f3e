# The player's show-loading fuzz target and its seed shows. Included from tests/fuzz/CMakeLists.txt when
# VORN_FUZZ is on (clang); the corpus folder is ${CMAKE_BINARY_DIR}/tests/fuzz/corpus/player_show.
if(TARGET vorn_player_lib)
  add_executable(fuzz_player_show ${CMAKE_CURRENT_LIST_DIR}/fuzz_player_show.cpp)
  target_compile_options(fuzz_player_show PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_player_show PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_player_show PRIVATE vorn_player_lib)
  set_target_properties(fuzz_player_show PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)

  add_executable(player_show_seeds ${CMAKE_CURRENT_LIST_DIR}/player_show_seeds.cpp)
  target_link_libraries(player_show_seeds PRIVATE vorn_engine JPEG::JPEG)
  set_target_properties(player_show_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
  set(player_show_corpus ${CMAKE_BINARY_DIR}/tests/fuzz/corpus/player_show)
  add_custom_command(OUTPUT ${player_show_corpus}/show0
    COMMAND player_show_seeds ${player_show_corpus}
    DEPENDS player_show_seeds)
  add_custom_target(fuzz_player_show_corpus ALL DEPENDS ${player_show_corpus}/show0)
  add_dependencies(fuzz_player_show fuzz_player_show_corpus)
endif()
