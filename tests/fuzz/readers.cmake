# The picture readers', resource loader's and persistent store's fuzz targets. Included from
# tests/fuzz/CMakeLists.txt when VORN_FUZZ is on (clang); the libraries they link are built with the
# fuzzer's coverage instrumentation like the rest of the tree. Their seeds are in tests/fuzz/corpus.
function(vorn_fuzz_target name)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

if(TARGET vorn_player_lib AND TARGET pixwell)
  vorn_fuzz_target(fuzz_jpeg vorn_player_lib pixwell)
endif()
if(TARGET pixwell)
  vorn_fuzz_target(fuzz_png pixwell)
endif()
if(TARGET kelvo)
  vorn_fuzz_target(fuzz_resources kelvo)
  vorn_fuzz_target(fuzz_store kelvo)
endif()
