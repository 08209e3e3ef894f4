cmake_minimum_required(VERSION 3.25)
# Fails when a test program links a layer above the one it tests: each
# <layer>_tests and <layer>_program_tests links that layer and those below it
# in src/layers.cmake only, and each fuzzing harness the layer
# fuzz/harness_layers.cmake gives it and those below.
# Run as: cmake -DSOURCE_DIR=<repository> -DGRAPH=<link_graph.cmake> -P link_check.cmake
include("${CMAKE_CURRENT_LIST_DIR}/layers_below.cmake")
include("${SOURCE_DIR}/fuzz/harness_layers.cmake")
include("${GRAPH}")

set(faults "")
set(checked 0)
foreach(program IN LISTS GRELDOCK_TEST_PROGRAMS)
  if(program MATCHES "^([a-z]+)_(program_)?tests$")
    set(layer ${CMAKE_MATCH_1})
  elseif(program MATCHES "^(replay|fuzz)_([a-z_]+)$")
    set(layer ${GRELDOCK_FUZZ_LAYER_${CMAKE_MATCH_2}})
  endif()
  if(NOT DEFINED below_${layer})
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  foreach(linked IN LISTS GRELDOCK_LINKED_${program})
    string(REGEX REPLACE "^greldock_" "" other "${linked}")
    if(other IN_LIST GRELDOCK_LAYERS AND NOT other STREQUAL layer
       AND NOT other IN_LIST below_${layer})
      list(APPEND faults "${program} links ${linked}, above ${layer}")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no test program found in ${GRAPH}")
endif()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "test programs that link up the layers:\n${text}")
endif()
