# The show stream reader's fuzz target and its seed shows, written by the program's own writer. Included
# from tests/fuzz/CMakeLists.txt when VORN_FUZZ is on (clang). The reader's own sources are compiled into
# the target with the sanitizers; they take the place of their copies in vorn_engine, which supplies the rest.
if(TARGET vorn_engine)
  set(show_root ${PROJECT_SOURCE_DIR})
  add_executable(fuzz_show_stream ${CMAKE_CURRENT_LIST_DIR}/fuzz_show_stream.cpp
    ${show_root}/engine/ShowStream.cpp ${show_root}/engine/CSeqElement.cpp ${show_root}/engine/CStack.cpp
    ${show_root}/engine/CSoundFxData.cpp)
  target_compile_options(fuzz_show_stream PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer)
  target_link_options(fuzz_show_stream PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_show_stream PRIVATE vorn_engine)

  add_executable(fuzz_show_stream_seeds ${CMAKE_CURRENT_LIST_DIR}/show_stream_seeds.cpp)
  target_link_libraries(fuzz_show_stream_seeds PRIVATE vorn_engine)
endif()
