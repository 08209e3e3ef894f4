cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header of a layer above its own.
# Run as: cmake -DSOURCE_DIR=<repository> -P layer_check.cmake
# Each layer may include its own headers and those of every layer below it
# in src/layers.cmake, the list the libraries are built from. The same holds
# for the tests of a layer (tests/<layer>/) and the fuzzing harnesses (at the
# layers fuzz/harness_layers.cmake gives them), which may include too the parts
# of the test support that reach no layer above theirs.
include("${CMAKE_CURRENT_LIST_DIR}/layers_below.cmake")
include("${SOURCE_DIR}/fuzz/harness_layers.cmake")

# The quoted includes of a file.
function(includes_of file out)
  file(STRINGS "${file}" lines REGEX "^#include \"")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The files of the test support an include names: support/ of the tests and
# of the fuzzers, and the headers of each host's folder that stand bare.
function(support_files name out)
  set(found "")
  foreach(candidate IN ITEMS "${SOURCE_DIR}/tests/${name}" "${SOURCE_DIR}/fuzz/${name}"
                             "${SOURCE_DIR}/tests/support/host-posix/${name}"
                             "${SOURCE_DIR}/tests/support/host-win32/${name}")
    if((name MATCHES "^support/" OR NOT name MATCHES "/") AND EXISTS "${candidate}")
      list(APPEND found "${candidate}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The layers of src/ a file reaches, through its includes and those of the
# test support it includes.
function(layers_reached file out)
  get_property(known GLOBAL PROPERTY "reached_${file}" SET)
  if(known)
    get_property(reached GLOBAL PROPERTY "reached_${file}")
    set(${out} ${reached} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "reached_${file}" "")
  includes_of("${file}" names)
  set(reached "")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "/.*" "" first "${name}")
    if(name MATCHES "/" AND first IN_LIST GRELDOCK_LAYERS)
      list(APPEND reached ${first})
    endif()
    support_files("${name}" parts)
    foreach(part IN LISTS parts)
      layers_reached("${part}" more)
      list(APPEND reached ${more})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES reached)
  set_property(GLOBAL PROPERTY "reached_${file}" "${reached}")
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

set(faults "")
# Checks sources against the layer they stand at. follow_support: whether
# their includes of the test support are followed (for tests and harnesses,
# not for src/, which has none).
macro(check_sources layer follow_support)
  foreach(source IN ITEMS ${ARGN})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    includes_of("${source}" names)
    foreach(name IN LISTS names)
      set(targets "")
      string(REGEX REPLACE "/.*" "" first "${name}")
      if(name MATCHES "/" AND first IN_LIST GRELDOCK_LAYERS)
        list(APPEND targets ${first})
      endif()
      if(${follow_support})
        support_files("${name}" parts)
        foreach(part IN LISTS parts)
          layers_reached("${part}" more)
          list(APPEND targets ${more})
        endforeach()
      endif()
      foreach(target IN LISTS targets)
        if(NOT target STREQUAL ${layer} AND NOT target IN_LIST below_${layer})
          list(APPEND faults "${shown}: #include \"${name}\" points up from ${layer} to ${target}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endmacro()

# Every source under a folder, .h and .cpp.
function(sources_under folder out)
  file(GLOB_RECURSE sources "${folder}/*.h" "${folder}/*.cpp")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

file(GLOB layers LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*")
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/src/${layer}" OR layer STREQUAL "programs")
    continue()
  endif()
  if(NOT DEFINED below_${layer})
    list(APPEND faults "src/${layer}/ is not in src/layers.cmake: give it its place there")
    continue()
  endif()
  sources_under("${SOURCE_DIR}/src/${layer}" sources)
  check_sources(${layer} FALSE ${sources})
endforeach()

foreach(layer IN LISTS GRELDOCK_LAYERS)
  if(IS_DIRECTORY "${SOURCE_DIR}/tests/${layer}")
    sources_under("${SOURCE_DIR}/tests/${layer}" sources)
    check_sources(${layer} TRUE ${sources})
  endif()
endforeach()

file(GLOB harnesses RELATIVE "${SOURCE_DIR}/fuzz" "${SOURCE_DIR}/fuzz/*_fuzz.cpp")
foreach(harness_file IN LISTS harnesses)
  string(REGEX REPLACE "_fuzz\\.cpp$" "" harness "${harness_file}")
  set(layer "${GRELDOCK_FUZZ_LAYER_${harness}}")
  if(NOT DEFINED below_${layer})
    list(APPEND faults "fuzz/${harness_file} has no layer: give it one in fuzz/harness_layers.cmake")
    continue()
  endif()
  check_sources(${layer} TRUE "${SOURCE_DIR}/fuzz/${harness_file}")
endforeach()
sources_under("${SOURCE_DIR}/fuzz/support" sources)
check_sources(${GRELDOCK_FUZZ_LAYER_support} TRUE ${sources})

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "includes that point up the layers:\n${text}")
endif()
