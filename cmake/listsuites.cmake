# Included by CTest (cmake/testsuites.cmake) with TEST_PROGRAM and LIST_FILE set: the program lists its tests, and
# LIST_FILE gets one CTest test per suite, named <program>.<suite> (two programs may have a suite of one name),
# which cmake/runsuite.sh (RUN_SUITE) runs with the program's SUITE_PROPERTIES. A suite whose tests are all
# disabled gets none. LIST_FILE is read where those are set.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${TEST_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^(.*/)?DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
get_filename_component(program "${TEST_PROGRAM}" NAME)
set(text "")
foreach(suite IN LISTS suites)
  set(name "${program}.${suite}")
  string(APPEND text "add_test([=[${name}]=] /bin/sh \"\${RUN_SUITE}\" \"\${TEST_PROGRAM}\" [=[${suite}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen \${SUITE_PROPERTIES})\n")
endforeach()
file(WRITE "${LIST_FILE}" "${text}")
