# Helpers shared by every folder's CMakeLists.txt.
#
# beam_tests(<target> SOURCES <files...> LIBS <targets...>)
#   One test executable per folder, named <folder target>_tests. Its cases are
#   registered with CTest one by one (discovered when the tests run, so a
#   sanitizer build does not pay for discovery at build time). The main comes
#   from `testing`, which gives every test a fresh WIN_LAYER_HOME.
function(beam_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} testing GTest::gtest GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
