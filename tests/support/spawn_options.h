#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>

namespace greldock::testing {

// Where the program's standard output goes.
enum class OutputTarget {
    Captured,    // a pipe that the test reads to the end
    ClosedPipe,  // a pipe whose reading end is closed before the program starts
    DevFull,     // /dev/full: every write fails for lack of room
};

// How to run the built program beyond what runProgram offers.
struct SpawnOptions {
    OutputTarget output = OutputTarget::Captured;
    // The soft limit on open descriptors in the child, set just before exec.
    std::optional<rlim_t> openFileLimit;
};

// What a spawned run gave; output is empty unless it was captured.
struct SpawnedRun {
    int exitStatus = -1;   // -1 when a signal ended the process
    int endingSignal = 0;  // the signal that ended it, or 0
    std::string output;
};

// Runs the built greldock with drive C: mapped to a directory and the working
// directory there, standard input /dev/null, no descriptor but 0, 1 and 2
// inherited, and SIGPIPE back at its default, so the run itself must cope.
SpawnedRun spawnProgram(const std::string& driveC, const SpawnOptions& options = {});

}  // namespace greldock::testing
