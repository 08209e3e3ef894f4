#pragma once

// Runs the built greldock-check, for the tests that run the program itself.

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace greldock::testing {

inline std::string checkBinary() {
    return GRELDOCK_CHECK_BINARY;
}

// Runs the built greldock-check with drive C: mapped to a directory and the
// working directory there; standard output and standard error are captured
// together, and standard input is not a terminal.
inline ProgramRun runCheckProgram(const std::string& driveC,
                                  const std::vector<std::string>& arguments = {}) {
    ProgramCall call;
    call.binary = checkBinary();
    call.arguments = arguments;
    call.captureErrors = true;
    return runProgram(driveC, call);
}

}  // namespace greldock::testing
