# The player's show-loading fuzz target and its seed writer. Included from tests/fuzz/CMakeLists.txt when
# VORN_FUZZ is on (clang); the whole tree is then built with the fuzzer's coverage instrumentation, so the
# player's library counts towards the target's coverage.
if(TARGET vorn_player_lib)
  add_executable(fuzz_player_show ${CMAKE_CURRENT_LIST_DIR}/fuzz_player_show.cpp)
  target_compile_options(fuzz_player_show PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_player_show PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_player_show PRIVATE vorn_player_lib)

  add_executable(fuzz_player_show_seeds ${CMAKE_CURRENT_LIST_DIR}/player_show_seeds.cpp)
  target_link_libraries(fuzz_player_show_seeds PRIVATE vorn_showwriter)
endif()
