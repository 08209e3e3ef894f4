# The built greldock holds no code of the check or the door: none of their
# host calls, nor the dry run's overlay and recording process. Skipped where
# the toolchain has no nm.
if(NOT NM OR NOT EXISTS "${NM}")
  message("program_symbols: no nm; skipped")
  return()
endif()
execute_process(COMMAND "${NM}" -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL
       "[^\n]*(describeFileSystem|resolveLinks|checkAccess|lockDirectory|createTemporary|processExists|Overlay|Recording|openForAppending|PosixClock)[^\n]*"
       found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "greldock links code of the check or the door:\n${lines}")
endif()
