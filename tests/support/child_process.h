#pragma once

#include <functional>
#include <string>

namespace greldock::testing {

// How a child process ended; output is empty unless it was captured.
struct SpawnedRun {
    int exitStatus = -1;   // -1 when a signal ended the process
    int endingSignal = 0;  // the signal that ended it, or 0
    std::string output;
};

// Runs work in a child process of the test (POSIX only), which ends with the
// status work gives, or 126 when work throws, so that the child never goes
// back into the test framework; whileRunning, when given, runs in the test
// meanwhile with the child's process id. The one place a test forks to run
// code of its own rather than a program (spawnProcess starts those).
SpawnedRun runInChild(const std::function<int()>& work,
                      const std::function<void(long child)>& whileRunning = {});

// Waits for a child of the test to end, through signals that interrupt the
// wait, and says how it ended (POSIX only).
SpawnedRun waitForChild(long child);

}  // namespace greldock::testing
