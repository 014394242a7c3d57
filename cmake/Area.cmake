# Helpers shared by every folder's CMakeLists.txt.
#
# beam_tests(<target> SOURCES <files...> LIBS <targets...>)
#   One test executable per folder, named <folder target>_tests. Its cases are
#   listed as soon as it is linked, beside the build's other jobs (listed when
#   CTest starts, the programs ran one after another while a core stood idle),
#   and registered with CTest as below. The main comes from `testing`, which
#   gives every test a fresh WIN_LAYER_HOME.
#   Its files are compiled as unity batches, eight to one compiler run:
#   GoogleTest's headers and the layers' are read, and the test templates
#   instantiated, once per batch instead of once per file, which makes the
#   test programs a fraction of their cost. So the files of one test folder
#   share one scope: helpers in their anonymous namespaces need names of
#   their own. A file that cannot share (it includes headers that clash with
#   another file's, as the driver and application sides of the device
#   headers do) is compiled alone:
#     set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   -DBEAM_UNITY_TESTS=OFF builds every file alone again.
#   TIMEOUT <seconds> raises the time each case may take above the run's
#   default (for a folder whose cases drive a whole measurement in real time).
#   CTest runs each suite's cases in one process (test <target>.<suite>):
#   under the sanitizers a test process's start and exit alone cost about
#   0.3 CPU-seconds, 40 % of the average case. The main makes every case
#   start afresh (its own WIN_LAYER_HOME, an empty queue, no box handlers).
#   -DBEAM_TESTS_PER_CASE=ON registers each case as a test of its own.
#   In the sanitizer trees, where the test code is compiled at -O0 (below),
#   every test program's files read GoogleTest's and GoogleMock's headers from
#   one precompiled header, made once with the test programs' own flags (by
#   testing_tests): a tenth of a test batch's compile. Not at -O2: there GCC
#   warns of the standard library's inlined copies from a precompiled header
#   (false array bounds) where it keeps quiet reading the same text.
#   -DBEAM_TEST_PCH=OFF reads them afresh in every file.
option(BEAM_UNITY_TESTS "Compile each test program's files as unity batches" ON)
option(BEAM_TESTS_PER_CASE "Register each test case with CTest as a test of its own" OFF)
option(BEAM_TEST_PCH "Precompile GoogleTest's headers once for every test program" ON)
set(BEAM_TEST_PCH_HOST testing_tests)
function(beam_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} testing GTest::gtest GTest::gmock)
  if(BEAM_TEST_PCH AND (BEAM_SANITIZE OR BEAM_TSAN))
    if(target STREQUAL BEAM_TEST_PCH_HOST)
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    else()
      # Once every folder is read: the host may come later (the names are put
      # in now, as above).
      cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
        target_precompile_headers [[${target}]] REUSE_FROM [[${BEAM_TEST_PCH_HOST}]])")
    endif()
  endif()
  if(BEAM_UNITY_TESTS)
    # Batched when the folder is done, so that target_sources count too (the
    # name is put in now: a deferred call reads its variables when it runs).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL beam_unity_batches [[${target}]])")
  endif()
  if(BEAM_TESTS_PER_CASE)
    set(properties "")
    if(ARG_TIMEOUT)
      set(properties PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60 ${properties})
  else()
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 300)
    endif()
    beam_suite_tests(${target} ${ARG_TIMEOUT})
  endif()
  set_property(TARGET ${target} PROPERTY BEAM_TEST_CODE ON)
endfunction()

# Registers <target>'s suites (cmake/SuiteTests.cmake lists the cases once
# the program is linked; CTest lists them again only when the program or the
# script is newer than the list).
function(beam_suite_tests target case_timeout)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(binary "$<TARGET_FILE:${target}>")
  set(script "${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DBINARY=${binary}" "-DTARGET=${target}" "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
      "-DCASE_TIMEOUT=${case_timeout}" "-DOUTPUT=${base}.cmake" -P "${script}"
    VERBATIM)
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS [=[${binary}]=])
  if(NOT EXISTS [=[${base}.cmake]=] OR [=[${binary}]=] IS_NEWER_THAN [=[${base}.cmake]=]
     OR [=[${script}]=] IS_NEWER_THAN [=[${base}.cmake]=])
    execute_process(COMMAND [=[${CMAKE_COMMAND}]=] [=[-DBINARY=${binary}]=] [=[-DTARGET=${target}]=]
      [=[-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}]=] -DCASE_TIMEOUT=${case_timeout}
      [=[-DOUTPUT=${base}.cmake]=] -P [=[${script}]=])
  endif()
  include([=[${base}.cmake]=])
else()
  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# The unity files include their members by their path from the top, as every
# include does (CMake's own unity files name absolute paths, which would keep
# ccache from sharing them between checkouts). Runs in the target's folder or
# from the top (the libraries' pass), so it reads the target's own folders.
function(beam_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(binary ${target} BINARY_DIR)
  set(kept "")
  set(batches "")
  set(batch "")
  set(count 0)
  foreach(source IN LISTS sources)
    set(alone TRUE)
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "^\\$<")
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
      file(RELATIVE_PATH top "${PROJECT_SOURCE_DIR}" "${path}")
      get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(definitions "${path}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      get_source_file_property(options "${path}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      # Files the build writes (inside a build folder in the checkout) are
      # not there yet when the batch is compiled. The vector kernels keep a
      # file of their own, so that nothing else shares their compiler run.
      string(FIND "${path}/" "${PROJECT_BINARY_DIR}/" in_build)
      if(NOT top MATCHES "^\\.\\." AND NOT in_build EQUAL 0 AND NOT skip AND NOT definitions AND NOT options
         AND NOT top MATCHES "_(avx2|sse2)\\.cpp$")
        set(alone FALSE)
      endif()
    endif()
    if(alone)
      if(NOT source MATCHES "^\\$<")
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${folder}")
      endif()
      list(APPEND kept "${source}")
      continue()
    endif()
    string(APPEND batch "#include \"${top}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL 8)
      list(APPEND batches "${batch}")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    list(APPEND batches "${batch}")
  endif()
  set(index 0)
  foreach(batch IN LISTS batches)
    set(file "${binary}/${target}_unity/unity_${index}.cpp")
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${file}" CONTENT "// Generated by beam_unity_batches.\n${batch}" @ONLY)
    list(APPEND kept "${file}")
    math(EXPR index "${index} + 1")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# Calls <function>(<target>) for every target of <folder> and the folders
# below it (the passes that run once all folders are read).
function(beam_each_target folder function)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    cmake_language(CALL ${function} ${target})
  endforeach()
  get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    beam_each_target("${sub}" ${function})
  endforeach()
endfunction()

# In the sanitizer builds the test code itself (the test programs, the
# fixtures under testing/, the programs of the tests/ folders) is compiled at
# -O0: its compile is half the build's, and at -O1 code generation is two
# thirds of that; the code under test keeps -O1. Every file is still
# instrumented, and the flow warnings that need the optimiser come from the
# Release build, which compiles everything at -O2.
function(beam_test_code target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(marked ${target} BEAM_TEST_CODE)
  if(NOT marked)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH top "${PROJECT_SOURCE_DIR}" "${dir}")
    set(marked ON)
    if(NOT top MATCHES "^testing(/|$)")
      foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        if(NOT path MATCHES "/tests/")
          set(marked OFF)
          break()
        endif()
      endforeach()
    endif()
  endif()
  if(marked)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
# Before the libraries' unity pass below, which moves their sources into the
# build folder.
if(BEAM_SANITIZE OR BEAM_TSAN)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL beam_each_target "${PROJECT_SOURCE_DIR}" beam_test_code)
endif()

# The libraries' files are compiled as unity batches too, by one pass over
# every library of the project once all folders are read (the same batches,
# the same rules: helpers in anonymous namespaces need names of their own
# within a library, a file that cannot share is marked as above, and so is a
# file that must stay an archive member of its own, as the tests' main). On
# platform/win's 99 files this took the sanitizer build's compile from 8.1
# to 3.2 CPU-minutes. -DBEAM_UNITY_LIBS=OFF builds every library file alone
# again.
option(BEAM_UNITY_LIBS "Compile each library's files as unity batches" ON)
function(beam_unity_library target)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    beam_unity_batches(${target})
  endif()
endfunction()
if(BEAM_UNITY_LIBS)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL beam_each_target "${PROJECT_SOURCE_DIR}" beam_unity_library)
endif()

# beam_per_frame_kernels(<target>)
#   For targets whose loops run over every pixel of a frame. GCC's -O2
#   vectorises only loops whose trip count it knows to fit its vectors; the
#   per-frame loops run over rows and spans of any length, so they take the
#   cost model of -O3 (vector loop plus a scalar remainder). Integer loops stay
#   exact; floating-point sums are never reordered without -ffast-math, and a
#   multiply and an add are never fused into one rounding, so a kernel's
#   build with FMA gives the bits of its baseline build.
function(beam_per_frame_kernels target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fvect-cost-model=dynamic)
  endif()
endfunction()
