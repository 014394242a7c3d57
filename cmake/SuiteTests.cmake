# Lists a test program's cases and registers one test per suite, named
# <program>.<suite>, that runs the suite's cases in one process (small suites
# together: <program>.<suite>+<suite>...). Run once the program is linked,
# and by CTest before the tests (from the include file beam_tests writes)
# when the program or this script is newer than the list.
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

# Suites of few cases share a process with the next ones, up to ten cases: a
# sanitized program's start and exit alone cost as much as a few cases.
set(text "")
set(group "")
set(filter "")
set(cases 0)
list(LENGTH suites left)
foreach(suite IN LISTS suites)
  math(EXPR left "${left} - 1")
  if(group STREQUAL "")
    set(group "${suite}")
    set(filter "${suite}.*")
  else()
    string(APPEND group "+${suite}")
    string(APPEND filter ":${suite}.*")
  endif()
  math(EXPR cases "${cases} + ${count_${suite}}")
  if(cases LESS 10 AND left GREATER 0)
    continue()
  endif()
  # The cases' time added up, but a hang fails within four cases' time. The
  # longest tests start first (CTest starts the costliest first when it has
  # not timed them yet): the cases that run a whole measurement in real time
  # would otherwise often end last, with the other cores idle.
  if(cases GREATER 4)
    set(cases 4)
  endif()
  math(EXPR timeout "${CASE_TIMEOUT} * ${cases}")
  string(APPEND text
    "add_test([=[${TARGET}.${group}]=] [=[${BINARY}]=] [=[--gtest_filter=${filter}]=] --gtest_also_run_disabled_tests)\n"
    "set_tests_properties([=[${TARGET}.${group}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] TIMEOUT ${timeout}"
    " COST ${timeout})\n")
  set(group "")
  set(cases 0)
endforeach()
file(WRITE "${OUTPUT}" "${text}")
