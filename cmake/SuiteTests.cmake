# Registers a test program's tests with CTest one test suite at a time: each suite runs in a
# process of its own, with the suite's tests one after another in it. A process per test cost
# a start-up (sanitizer runtime, GL context, shader compiles) per test, which on a small CI
# machine took longer than the tests themselves. The suites are listed when CTest starts, from
# the program as built (like gtest_discover_tests' PRE_TEST mode). Suites named after the prefix
# run with nothing else beside them (RUN_SERIAL).
function(engine_add_suite_tests target prefix)
  set(serial "${ARGN}")
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${ctest_file}\" OR \"${exe}\" IS_NEWER_THAN \"${ctest_file}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/SuiteTestsList.cmake\")
    engine_list_suites(\"${exe}\" \"${prefix}\" \"${CMAKE_CURRENT_BINARY_DIR}\" \"${ctest_file}\" \"${serial}\")
  endif()
  include(\"${ctest_file}\")
else()
  add_test(\"${prefix}NOT_BUILT\" \"${prefix}NOT_BUILT\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
