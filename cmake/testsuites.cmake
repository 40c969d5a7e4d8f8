# The tests of a test program run one process per test suite: the program starts once for all the tests of a
# suite, which takes about half the time that starting it for every single test did (the start of a test
# program, its Qt and the sanitizers' bookkeeping cost as much as most tests themselves). Each test still has
# its own fixture; a suite's failure report names its failed tests. A suite whose program ends before its last
# test, even with status 0, fails (cmake/runsuite.sh runs each suite).
#   kelva_test_suites(<target> [PROPERTIES <name> <value>...])
# When CTest reads the tests, a program built since its list was written lists its tests (--gtest_list_tests)
# and cmake/listsuites.cmake writes one CTest test per suite, running it with --gtest_filter=<suite>.*.
# PROPERTIES are test properties every suite of the program gets.
function(kelva_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(list_script "${PROJECT_SOURCE_DIR}/cmake/listsuites.cmake")
  string(CONCAT content
    "set(TEST_PROGRAM \"$<TARGET_FILE:${target}>\")\n"
    "set(LIST_FILE \"${list_file}\")\n"
    "set(CMAKE_COMMAND \"${CMAKE_COMMAND}\")\n"
    "set(RUN_SUITE \"${PROJECT_SOURCE_DIR}/cmake/runsuite.sh\")\n"
    "set(SUITE_PROPERTIES [===[${arg_PROPERTIES}]===])\n"
    "if(NOT EXISTS \"\${TEST_PROGRAM}\")\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "else()\n"
    "  if(NOT EXISTS \"\${LIST_FILE}\" OR \"\${TEST_PROGRAM}\" IS_NEWER_THAN \"\${LIST_FILE}\"\n"
    "     OR \"${list_script}\" IS_NEWER_THAN \"\${LIST_FILE}\")\n"
    "    include(\"${list_script}\")\n"
    "  endif()\n"
    "  include(\"\${LIST_FILE}\")\n"
    "endif()\n")
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
endfunction()
