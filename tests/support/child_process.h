#pragma once

#include <functional>
#include <optional>
#include <string>

namespace greldock::testing {

// How a child process ended; output and errors are empty unless captured.
struct SpawnedRun {
    int exitStatus = -1;   // -1 when a signal ended the process, or it could not be waited for
    int endingSignal = 0;  // the signal that ended it, or 0
    std::string output;
    std::string errors;  // standard error, when captured apart from the output
};

// Runs work in a child process of the test (POSIX only), which ends with the
// status work gives, or 126 when work throws, so that the child never goes
// back into the test framework; whileRunning, when given, runs in the test
// meanwhile with the child's process id. The one place a test forks to run
// code of its own rather than a program (spawnProcess starts those).
SpawnedRun runInChild(const std::function<int()>& work,
                      const std::function<void(long child)>& whileRunning = {});

// Runs work in a child process as runInChild does; the text work leaves in its
// argument comes back as the output, through a pipe that the test reads while
// the child writes, so that text of any size passes.
SpawnedRun runInChildWithOutput(const std::function<int(std::string& output)>& work);

// Waits for a child of the test to end, through signals that interrupt the
// wait, and says how it ended (POSIX only).
SpawnedRun waitForChild(long child);

// How a child of the test ended, if it has, without waiting; throws for a
// process that is no child of the test's (POSIX only).
std::optional<SpawnedRun> childIfEnded(long child);

}  // namespace greldock::testing
