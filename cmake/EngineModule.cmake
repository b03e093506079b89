# One static library per source folder, made of every .cpp in it (with RECURSE, in its
# subfolders too: one library whose folder is split by concern). A folder without
# sources yet becomes an interface library so later layers can still link it.
function(engine_module name)
  cmake_parse_arguments(M "RECURSE" "" "DEPS" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/SuiteTests.cmake)

# One test executable per test folder, made of every *_test.cpp in it. SERIAL names suites that
# must have the machine (and the display) to themselves.
function(engine_test name)
  cmake_parse_arguments(T "" "" "LIBS;SERIAL" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/KeepLoadedModules.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Compiled file by file (no unity batches), every test file parses the test framework's large
  # header anew: a program of several files precompiles it once. Only the framework goes in, so
  # a file that leans on a name from another of our files still fails there.
  list(LENGTH srcs count)
  if(ENGINE_TEST_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    # A tree that compiles the engine file by file may still batch the tests' own files, which
    # the sanitized tree compiles batched too.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  elseif(NOT CMAKE_UNITY_BUILD AND count GREATER 2)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  # Options for the test programs' own files alone (CI's optimised tree compiles them without
  # optimisation: that tree is there for the optimiser's view of the engine and the programs, which
  # keep the build type's flags, and the tests' own code is checked by the sanitizers already).
  if(ENGINE_TEST_COMPILE_OPTIONS)
    target_compile_options(${name} PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
  endif()
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_DIST_DIR="${DIST_DIR}"
    TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The rest of the test environment (sound driver, leak suppressions) comes from scripts/test.sh.
  engine_add_suite_tests(${name} "${name}." ${T_SERIAL})
endfunction()
