# Helpers shared by every folder's CMakeLists.

# vorn_module(NAME DIR... [DEPS ...]): an object library of every .cpp under the folders (not recursing
# into sub-folders), so a new file needs no CMake edit.
function(vorn_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/include
                                            ${PROJECT_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
endfunction()

# vorn_test(NAME DIR LIBS...): one GoogleTest binary of every .cpp in DIR, registered with CTest.
function(vorn_test name dir)
  file(GLOB s CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT s)
    return()
  endif()
  add_executable(${name} ${s})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VORN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VORN_BACKEND=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# vorn_usage(TARGET LIBS...): what users of a shared library made from object libraries need.
function(vorn_usage name)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/include
                                            ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
