# The tests of a test program run one process per test suite: the program starts once for all the tests of a
# suite, which takes about half the time that starting it for every single test did (the start of a test
# program, its Qt and the sanitizers' bookkeeping cost as much as most tests themselves). Each test still has
# its own fixture; a suite's failure report names its failed tests. A suite whose program ends before its last
# test, even with status 0, fails (cmake/runsuite.sh runs each suite).
#   kelva_test_suites(<target> [PROPERTIES <name> <value>...])
# As the program is built, and when CTest reads the tests where a program was built since its list was written,
# the program lists its tests (--gtest_list_tests) and cmake/listsuites.cmake writes one CTest test per suite,
# running it with --gtest_filter=<suite>.*.
# PROPERTIES are test properties every suite of the program gets.
# The build keeps a record of the tests it registered, apart from the lists CTest reads, in a folder at its top
# (registered-tests, which scripts/ctest-phase reads): a file per program naming its tests, written as the program
# is built and whenever CTest lists it again, and one naming the tests added otherwise (add_test), written as the
# build is configured. A program that has no file as the build is configured (new to the build, or put back into
# it) gets the tests its last list names where its program is there and was listed since it was built, as CTest
# then reads them: nothing writes its file again while its program stays current. A phase that lists fewer tests
# than the record names has not read every list of them.
set(KELVA_TEST_RECORD "${CMAKE_BINARY_DIR}/registered-tests")
function(kelva_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(list_script "${PROJECT_SOURCE_DIR}/cmake/listsuites.cmake")
  set(record_file "${KELVA_TEST_RECORD}/${target}.tests")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set_property(GLOBAL APPEND PROPERTY KELVA_TEST_PROGRAMS ${target})
  set_target_properties(${target} PROPERTIES KELVA_TEST_LIST "${list_file}" KELVA_TEST_INCLUDE "${include_file}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTEST_PROGRAM=$<TARGET_FILE:${target}>" "-DLIST_FILE=${list_file}"
      "-DRECORD_FILE=${record_file}" -P "${list_script}"
    COMMENT "Listing the tests of ${target}" VERBATIM)
  string(CONCAT content
    "set(TEST_PROGRAM \"$<TARGET_FILE:${target}>\")\n"
    "set(LIST_FILE \"${list_file}\")\n"
    "set(RECORD_FILE \"${record_file}\")\n"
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
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The record of the tests added otherwise, and of each program that has none: the tests of its last list where
# CTest reads that list as it stands (the program there, as the previous configuration's file of CTest names it,
# and not newer than its list), else the one test CTest lists for a program not built (which fails). The files of
# programs the build no longer has are removed. Written once every folder has added its tests.
function(kelva_record_tests)
  set(record "${CMAKE_BINARY_DIR}/registered-tests")
  set(names "")
  set(folders "${CMAKE_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(tests DIRECTORY "${folder}" TESTS)
    list(APPEND names ${tests})
    get_directory_property(below DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
  list(JOIN names "\n" text)
  file(WRITE "${record}/added.tests" "${text}\n")
  get_property(programs GLOBAL PROPERTY KELVA_TEST_PROGRAMS)
  file(GLOB kept "${record}/*.tests")
  foreach(file IN LISTS kept)
    get_filename_component(program "${file}" NAME_WLE)
    if(NOT program STREQUAL "added" AND NOT program IN_LIST programs)
      file(REMOVE "${file}")
    endif()
  endforeach()
  foreach(program IN LISTS programs)
    if(EXISTS "${record}/${program}.tests")
      continue()
    endif()
    get_target_property(list_file ${program} KELVA_TEST_LIST)
    get_target_property(include_file ${program} KELVA_TEST_INCLUDE)
    set(program_file "")
    if(EXISTS "${include_file}")
      file(STRINGS "${include_file}" program_file REGEX "^set\\(TEST_PROGRAM \".*\"\\)$" LIMIT_COUNT 1)
      string(REGEX REPLACE "^set\\(TEST_PROGRAM \"(.*)\"\\)$" "\\1" program_file "${program_file}")
    endif()
    if(NOT program_file STREQUAL "" AND EXISTS "${program_file}" AND EXISTS "${list_file}"
       AND NOT "${program_file}" IS_NEWER_THAN "${list_file}"
       AND NOT "${PROJECT_SOURCE_DIR}/cmake/listsuites.cmake" IS_NEWER_THAN "${list_file}")
      file(STRINGS "${list_file}" added REGEX "^add_test\\(\\[=\\[")
      set(text "")
      foreach(line IN LISTS added)
        string(REGEX REPLACE "^add_test\\(\\[=\\[(.*)\\]=\\] .*$" "\\1" name "${line}")
        string(APPEND text "${name}\n")
      endforeach()
      file(WRITE "${record}/${program}.tests" "${text}")
    else()
      file(WRITE "${record}/${program}.tests" "${program}_NOT_BUILT\n")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kelva_record_tests)
