# Installs a build into a scratch prefix and checks what a sysop gets: the
# program, and a man page that renders without a single warning.
# Run as: cmake -DBUILD_DIR=<build> -DSCRATCH_DIR=<dir> -P install_check.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH_DIR}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

set(program "${SCRATCH_DIR}/bin/greldock")
set(checker "${SCRATCH_DIR}/bin/greldock-check")
set(page "${SCRATCH_DIR}/share/man/man1/greldock.1")
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  message(FATAL_ERROR "bin/greldock was not installed")
endif()
if(NOT EXISTS "${checker}" OR IS_DIRECTORY "${checker}")
  message(FATAL_ERROR "bin/greldock-check was not installed")
endif()
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "share/man/man1/greldock.1 was not installed")
endif()

# The installed program runs: with no configuration it ends through its
# configuration message and status 0.
file(MAKE_DIRECTORY "${SCRATCH_DIR}/drive")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GRELDOCK_DRIVE_C=${SCRATCH_DIR}/drive" "${program}"
                WORKING_DIRECTORY "${SCRATCH_DIR}/drive"
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "GRELDOCK.CFG not found.")
  message(FATAL_ERROR "installed greldock did not run: status ${status}, output:\n${output}")
endif()

find_program(GROFF groff)
if(GROFF)
  execute_process(COMMAND "${GROFF}" -man -ww -z "${page}"
                  RESULT_VARIABLE rendered ERROR_VARIABLE warnings)
  if(NOT rendered EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "the man page does not render cleanly:\n${warnings}")
  endif()
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
