# Run by CTest (see SuiteTests.cmake): lists a test program's suites and writes one add_test
# per suite into ctest_file.
function(engine_list_suites exe prefix workdir ctest_file serial)
  execute_process(COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE rc
    TIMEOUT 60)
  if(NOT rc EQUAL 0)
    # A program that cannot list its tests becomes one test that runs the listing again and
    # fails with its output.
    file(WRITE "${ctest_file}" "add_test(\"${prefix}LIST_FAILED\" \"${exe}\" --gtest_list_tests)\n")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  set(suite "")
  set(runnable FALSE)
  # A suite is registered once one of its tests is enabled.
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      set(runnable FALSE)
    elseif(suite AND NOT runnable AND line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        set(runnable TRUE)
        string(APPEND content
          "add_test(\"${prefix}${suite}\" \"${exe}\" \"--gtest_filter=${suite}.*\")\n"
          "set_tests_properties(\"${prefix}${suite}\" PROPERTIES ENVIRONMENT \"ENGINE_HEADLESS=1\" WORKING_DIRECTORY \"${workdir}\")\n")
        list(FIND serial "${suite}" at)  # CTest's scripts run without IN_LIST
        if(NOT at EQUAL -1)
          string(APPEND content "set_tests_properties(\"${prefix}${suite}\" PROPERTIES RUN_SERIAL TRUE)\n")
        endif()
      endif()
    endif()
  endforeach()
  file(WRITE "${ctest_file}" "${content}")
endfunction()
