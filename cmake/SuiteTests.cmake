# Run by CTest before the tests (from the include file beam_tests writes):
# lists a test program's cases and registers one test per suite, named
# <program>.<suite>, that runs the suite's cases in one process. Listed again
# only when the program is newer than the list.
#   -DBINARY=<program> -DTARGET=<name> -DWORKDIR=<folder> -DCASE_TIMEOUT=<s>
#   -DOUTPUT=<file to write>
execute_process(
  COMMAND "${BINARY}" --gtest_list_tests --gtest_also_run_disabled_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  # A program that cannot list its cases is one failing test, not none.
  file(WRITE "${OUTPUT}"
    "add_test([=[${TARGET}.list]=] [=[${BINARY}]=] --gtest_list_tests)\n"
    "set_tests_properties([=[${TARGET}.list]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=])\n")
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
  # The cases' time added up, but a hang fails within four cases' time.
  set(cases ${count_${suite}})
  if(cases GREATER 4)
    set(cases 4)
  endif()
  math(EXPR timeout "${CASE_TIMEOUT} * ${cases}")
  string(APPEND text
    "add_test([=[${TARGET}.${suite}]=] [=[${BINARY}]=] [=[--gtest_filter=${suite}.*]=] --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([=[${TARGET}.${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] TIMEOUT ${timeout})\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
