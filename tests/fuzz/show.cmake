# The show stream reader's fuzz target and its seed shows, written by the program's own writer. Included
# from tests/fuzz/CMakeLists.txt when VORN_FUZZ is on (clang); the whole tree is then built with the
# fuzzer's coverage instrumentation, so the engine library counts towards the target's coverage.
if(TARGET vorn_engine)
  add_executable(fuzz_show_stream ${CMAKE_CURRENT_LIST_DIR}/fuzz_show_stream.cpp)
  target_compile_options(fuzz_show_stream PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_show_stream PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_show_stream PRIVATE vorn_engine)

  add_executable(fuzz_show_stream_seeds ${CMAKE_CURRENT_LIST_DIR}/show_stream_seeds.cpp)
  target_link_libraries(fuzz_show_stream_seeds PRIVATE vorn_engine)
endif()
