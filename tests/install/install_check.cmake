# Installs a build into a scratch prefix and checks what a sysop gets: the
# programs, a gzipped manual page for each that renders without a single
# warning, the copyright file and the Debian changelog.
# Run as: cmake -DBUILD_DIR=<build> -DSCRATCH_DIR=<dir> [-DEMULATOR=<emulator>] -P install_check.cmake
# (EMULATOR: the list that starts a cross build's programs on this machine.)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH_DIR}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(required IN ITEMS bin/greldock bin/greldock-check share/doc/greldock/copyright
                          share/doc/greldock/changelog.Debian.gz)
  if(NOT EXISTS "${SCRATCH_DIR}/${required}" OR IS_DIRECTORY "${SCRATCH_DIR}/${required}")
    message(FATAL_ERROR "${required} was not installed")
  endif()
endforeach()

# Every installed program has its page, and every page renders cleanly.
find_program(GZIP gzip REQUIRED)
find_program(GROFF groff)
file(GLOB programs RELATIVE "${SCRATCH_DIR}/bin" "${SCRATCH_DIR}/bin/*")
foreach(program IN LISTS programs)
  set(page "${SCRATCH_DIR}/share/man/man1/${program}.1.gz")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "share/man/man1/${program}.1.gz was not installed")
  endif()
  if(GROFF)
    execute_process(COMMAND "${GZIP}" -dc "${page}"
                    COMMAND "${GROFF}" -man -ww -z
                    RESULTS_VARIABLE rendered ERROR_VARIABLE warnings)
    if(NOT rendered STREQUAL "0;0" OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "the manual page of ${program} does not render cleanly:\n${warnings}")
    endif()
  endif()
endforeach()

# The installed program runs: with no configuration it ends through its
# configuration message and status 0.
set(program "${SCRATCH_DIR}/bin/greldock")
file(MAKE_DIRECTORY "${SCRATCH_DIR}/drive")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GRELDOCK_DRIVE_C=${SCRATCH_DIR}/drive" ${EMULATOR}
                        "${program}"
                WORKING_DIRECTORY "${SCRATCH_DIR}/drive"
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "GRELDOCK.CFG not found.")
  message(FATAL_ERROR "installed greldock did not run: status ${status}, output:\n${output}")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
