# Helpers shared by every folder's CMakeLists.txt.
#
# beam_tests(<target> SOURCES <files...> LIBS <targets...>)
#   One test executable per folder, named <folder target>_tests. Its cases are
#   registered with CTest one by one (discovered when the tests run, so a
#   sanitizer build does not pay for discovery at build time). The main comes
#   from `testing`, which gives every test a fresh WIN_LAYER_HOME.
#   Its files are compiled as a unity build, several to one compiler run:
#   GoogleTest's headers and the layers' are read, and the test templates
#   instantiated, once per batch instead of once per file, which makes the
#   test programs a fraction of their cost. So the files of one test folder
#   share one scope: helpers in their anonymous namespaces need names of
#   their own. A file that cannot share (it includes headers that clash with
#   another file's, as the driver and application sides of the device
#   headers do) is compiled alone:
#     set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   -DBEAM_UNITY_TESTS=OFF builds every file alone again.
option(BEAM_UNITY_TESTS "Compile each test program's files as unity batches" ON)
function(beam_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} testing GTest::gtest GTest::gmock)
  if(BEAM_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# beam_per_frame_kernels(<target>)
#   For targets whose loops run over every pixel of a frame. GCC's -O2
#   vectorises only loops whose trip count it knows to fit its vectors; the
#   per-frame loops run over rows and spans of any length, so they take the
#   cost model of -O3 (vector loop plus a scalar remainder). Integer loops stay
#   exact; floating-point sums are never reordered without -ffast-math, and a
#   multiply and an add are never fused into one rounding, so a kernel's
#   AVX-512 build (which brings FMA) gives the bits of its baseline build.
function(beam_per_frame_kernels target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fvect-cost-model=dynamic)
  endif()
endfunction()
