# The desktop reader's fuzz target and its seed desktops, written by the program's own Flatten. Included
# from tests/fuzz/CMakeLists.txt when VORN_FUZZ is on (clang); scripts/fuzz.sh builds the whole tree with
# the sanitizers, so the libraries it links are instrumented.
if(TARGET vorn_collect)
  add_executable(fuzz_desktop ${CMAKE_CURRENT_LIST_DIR}/fuzz_desktop.cpp)
  target_compile_options(fuzz_desktop PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_desktop PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_desktop PRIVATE vorn_collect vorn_engine vorn_engine_common pixwell vornos)

  add_executable(fuzz_desktop_seeds ${CMAKE_CURRENT_LIST_DIR}/desktop_seeds.cpp)
  target_link_libraries(fuzz_desktop_seeds PRIVATE vorn_collect vorn_engine vorn_engine_common pixwell vornos)
endif()
