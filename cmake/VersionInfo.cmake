# beam_version_info(<target> FILE_VERSION a.b.c.d [PRODUCT_VERSION a.b.c.d]
#                   [FILE_FLAGS n] [FILE_TYPE n] [TRANSLATION "llll cccc"]
#                   [STRINGS <name> <value> ...])
#   Builds the version blob of a program or shared library into it (the
#   section ".beam_version", which the win layer's version calls read:
#   platform/win/version). FILE_TYPE defaults to 1 for a program and 2 for a
#   library; PRODUCT_VERSION to FILE_VERSION.
#   Without TRANSLATION the strings are kept under the language-neutral
#   Unicode entry "000004B0". A static library would lose its blob in the
#   program that links it, so only programs and shared libraries take one.
function(beam_version_info target)
  cmake_parse_arguments(ARG "" "FILE_VERSION;PRODUCT_VERSION;FILE_FLAGS;FILE_TYPE;TRANSLATION" "STRINGS" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(default_type 1)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(default_type 2)
  else()
    message(FATAL_ERROR "beam_version_info: ${target} is neither a program nor a shared library")
  endif()
  if(NOT ARG_FILE_VERSION)
    message(FATAL_ERROR "beam_version_info: ${target} needs FILE_VERSION")
  endif()
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION ${ARG_FILE_VERSION})
  endif()
  if(NOT ARG_FILE_FLAGS)
    set(ARG_FILE_FLAGS 0)
  endif()
  if(NOT ARG_FILE_TYPE)
    set(ARG_FILE_TYPE ${default_type})
  endif()
  set(entries "file_version ${ARG_FILE_VERSION}\nproduct_version ${ARG_PRODUCT_VERSION}\n")
  string(APPEND entries "file_flags ${ARG_FILE_FLAGS}\nfile_type ${ARG_FILE_TYPE}\n")
  if(ARG_TRANSLATION)
    string(APPEND entries "translation ${ARG_TRANSLATION}\n")
  endif()
  list(LENGTH ARG_STRINGS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "beam_version_info: ${target}: STRINGS come in name-value pairs")
  endif()
  while(ARG_STRINGS)
    list(POP_FRONT ARG_STRINGS name value)
    string(APPEND entries "string ${name} ${value}\n")
  endwhile()
  set(entries_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.txt)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  file(CONFIGURE OUTPUT ${entries_file} CONTENT "${entries}" @ONLY)
  add_custom_command(OUTPUT ${source}
    COMMAND make_version_blob ${entries_file} ${source}
    DEPENDS make_version_blob ${entries_file}
    COMMENT "Version blob of ${target}")
  target_sources(${target} PRIVATE ${source})
endfunction()
