# Shared helpers for the build: warning flags, sanitizers and folder-per-area libraries.

include(${CMAKE_CURRENT_LIST_DIR}/Gcc12Warnings.cmake)

# Also a class with virtual functions whose destructor is not virtual, and C-style casts, which
# hide what a cast may do.
set(PLOX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
if(PLOX_WERROR)
  list(APPEND PLOX_WARNINGS -Werror)
endif()
# The tests and benchmarks are no part of the program: in an optimised build GCC 12's -Wrestrict
# false positive (see Gcc12Warnings.cmake), which their string building meets in many files,
# stays a warning there instead of failing the build.
set(PLOX_TEST_WARNINGS ${PLOX_WARNINGS})
# A test may drop a result on purpose (a parse run for its trace alone); there a dropped
# [[nodiscard]] result stays a warning.
if(PLOX_WERROR)
  list(APPEND PLOX_TEST_WARNINGS -Wno-error=unused-result)
endif()
if(PLOX_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND PLOX_TEST_WARNINGS -Wno-error=restrict)
endif()

if(PLOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every subfolder of DIR (in name order) that has a CMakeLists.txt, and searches every
# subfolder further, so tests/ and bench/ can mirror the nesting of src/ (a test folder may hold
# the tests of its own units beside folders for the units below it). A folder added already (such
# as tests/support, added first because the others link it) is not added again.
function(plox_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(path ${CMAKE_SOURCE_DIR}/${dir}/${child})
    if(NOT IS_DIRECTORY ${path})
      continue()
    endif()
    get_property(added GLOBAL PROPERTY PLOX_ADDED_DIRS)
    if(EXISTS ${path}/CMakeLists.txt AND NOT path IN_LIST added)
      add_subdirectory(${path} ${CMAKE_BINARY_DIR}/${dir}/${child})
      set_property(GLOBAL APPEND PROPERTY PLOX_ADDED_DIRS ${path})
    endif()
    plox_add_subdirectories(${dir}/${child})
  endforeach()
endfunction()

# plox_library(NAME [RECURSE] [DEPS targets...])
# A static library of the .cpp files in the calling folder (and below with RECURSE).
# Headers are included from src/, e.g. "runtime/core/Value.hpp".
function(plox_library name)
  cmake_parse_arguments(A "RECURSE" "" "DEPS" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # The libraries also warn on implicit conversions that may change a value.
  target_compile_options(${name} PRIVATE ${PLOX_WARNINGS} -Wconversion)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# plox_test(NAME [LIBS targets...]): one GoogleTest binary of the .cpp files in the calling folder.
# Tests run from the source root so fixtures are found as tests/...; PLOX_SOURCE_DIR is defined too.
# Headers of the shared test support are included as "support/...".
function(plox_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PLOX_TEST_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PLOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PLOX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# plox_bench(NAME [LIBS targets...]): one Google Benchmark binary of the .cpp files in the folder.
# With the tests, ctest also runs it once, one iteration of each benchmark, so a benchmark that
# breaks is caught; speed is measured by running the binary itself on a Release build.
function(plox_bench name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PLOX_TEST_WARNINGS})
  target_compile_definitions(${name} PRIVATE PLOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Helpers shared by the benchmarks are included as "common/...".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  if(PLOX_TESTS)
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0 WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 300 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endif()
endfunction()

# plox_fuzz(NAME SOURCES files... [LIBS targets...]): one libFuzzer target, which only clang can
# build (with another compiler the folder says so and is skipped). tools/fuzz.sh finds it by its
# name, which starts with fuzz_.
function(plox_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "${name}: needs clang, skipped")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PLOX_WARNINGS} -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()
