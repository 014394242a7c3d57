# Fuzz targets: every parser of outside data has one, under fuzz/<name>/.
#
# beam_fuzz_target(<name> SOURCES <files...> LIBS <targets...>
#                  [CORPUS <folder>] [DICT <file>] [MAX_LEN <bytes>] [RANDOM <n>])
#   Makes the program fuzz_<name> from SOURCES, which define
#   LLVMFuzzerTestOneInput (and may define BeamFuzzMakeSeeds, see
#   fuzz/kit/fuzz_kit.h).
#   - Normal build (gcc, sanitizers): a plain program that runs each file of
#     its corpus once (fuzz/kit/replay_main.cpp); CTest replays the corpus as
#     the test fuzz_<name>_corpus, so every CI run replays every corpus. With
#     RANDOM <n> a second test, fuzz_<name>_random, runs n random mutations of
#     the corpus (a bounded, repeatable seed). `fuzz_<name> --make-seeds DIR`
#     writes the target's seeds when it has a generator.
#   - BEAM_FUZZ=ON (clang): the same sources as a libFuzzer program, every
#     library instrumented for coverage; scripts/fuzz <name> runs it.
#   CORPUS (default `corpus`) and DICT are relative to the calling folder.
#   MAX_LEN is the longest input a fuzz run makes (libFuzzer's default 4096
#   when not given).
option(BEAM_FUZZ "Build the fuzz targets as libFuzzer programs (clang; implies the sanitizers)" OFF)

if(BEAM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BEAM_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage in every library the targets link; libFuzzer's main only in them.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A shared library checks that every symbol it uses resolves (-z defs), except
# in clang sanitizer builds: clang keeps the sanitizer runtimes in the
# executable, so a library's calls into them resolve only at load time.
set(BEAM_NO_UNDEFINED "LINKER:-z,defs")
if(BEAM_FUZZ OR (BEAM_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(BEAM_NO_UNDEFINED "")
endif()

function(beam_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS;DICT;MAX_LEN;RANDOM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS corpus)
  endif()
  set(target fuzz_${name})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} fuzz_kit)
  if(BEAM_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # Runs each input once; -runs=0 makes no new ones, so nothing is written.
    add_test(NAME ${target}_corpus COMMAND ${target} -runs=0 ${corpus})
  else()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:fuzz_replay_main>)
    add_test(NAME ${target}_corpus COMMAND ${target} ${corpus})
    if(ARG_RANDOM)
      add_test(NAME ${target}_random COMMAND ${target} --random ${ARG_RANDOM} --seed 1 ${corpus})
    endif()
  endif()
  # What scripts/fuzz needs to run the target: its program, corpus and dictionary.
  set(dict "")
  if(ARG_DICT)
    set(dict ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT})
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}
       CONTENT "program=$<TARGET_FILE:${target}>\ncorpus=${corpus}\ndict=${dict}\nmax_len=${ARG_MAX_LEN}\n")
endfunction()
