#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace greldock::testing {

// Where a spawned program's standard output goes.
enum class OutputTarget {
    Captured,    // a pipe that the test reads to the end
    ClosedPipe,  // a pipe whose reading end is closed before the program starts
    DevFull,     // /dev/full: every write fails for lack of room
    // POSIX only:
    Discarded,      // /dev/null
    TemporaryFile,  // an unnamed file, read back after the end: a program's own
                    // children that keep it open cannot hold the test up
};

// How to run the built program beyond what runProgram offers.
struct SpawnOptions {
    OutputTarget output = OutputTarget::Captured;
    // The soft limit on open descriptors in the child, set just before exec.
    std::optional<unsigned long long> openFileLimit;
    // The soft limit on the size of a file the child writes, in bytes (POSIX only).
    std::optional<unsigned long long> fileSizeLimit;
};

// One program to start. The child's standard input is /dev/null, no descriptor
// but 0, 1 and 2 is inherited, and SIGPIPE is back at its default, so the
// program itself must cope with a closed output.
struct ProcessCall {
    // The program and its arguments; a program named without a slash is
    // looked up on the PATH.
    std::vector<std::string> arguments;
    // The file to exec when the program is to see another argv[0] than its
    // path (POSIX only); empty: the first of the arguments.
    std::string program;
    // The whole environment of the child; none keeps the test's own.
    std::optional<std::vector<std::string>> environment;
    // The child's working directory; empty keeps the test's own.
    std::string workingDirectory;
    OutputTarget output = OutputTarget::Captured;
    bool captureErrors = false;  // standard error goes into the same capture
    // Where standard error goes apart from standard output, read into the
    // run's errors; none keeps the test's own (POSIX only; not Captured,
    // whose second pipe nobody would read meanwhile).
    std::optional<OutputTarget> errorOutput;
    // The child's standard input, output and error are a new pseudo-terminal
    // in place of all of the above, its master end the test's (POSIX only).
    bool onTerminal = false;
    std::optional<unsigned long long> openFileLimit;
    std::optional<unsigned long long> fileSizeLimit;
    // The user the child runs as, with a group of the same number and no
    // other groups, set just before exec (POSIX only; needs root).
    std::optional<unsigned> userId;
    // Past this many seconds the child ends by SIGALRM, so that a program
    // that would wait for ever ends the test (POSIX only).
    std::optional<unsigned> timeLimitSeconds;
    // Runs in the child after all of the above, just before exec, to set up
    // what no field here says; false ends the child with status 126 (POSIX only).
    std::function<bool()> beforeExec;
};

// The one place the tests start a process: runs it to its end.
SpawnedRun spawnProcess(const ProcessCall& call);

// A process startProcess started, until finishProcess.
struct RunningProcess {
    long id = -1;
    int terminal = -1;  // the master end of its terminal, the caller's to close
    int outputPipe = -1;
    std::FILE* outputFile = nullptr;
    std::FILE* errorFile = nullptr;
};

// Starts a process as spawnProcess does and gives it back while it runs, for
// a test that signals it meanwhile or runs several at once (POSIX only).
// finishProcess waits for its end; with nothing to read back, waitForChild
// with its id does as well.
RunningProcess startProcess(const ProcessCall& call);
SpawnedRun finishProcess(RunningProcess& process);

// How to start a built program (GRELDOCK_BINARY, GRELDOCK_CHECK_BINARY or
// GRELDOCK_DOOR_BINARY): the file to exec and the whole argument vector,
// argv[0] first.
struct ProgramCommand {
    std::string path;
    std::vector<std::string> arguments;
};

// The command that starts a built program with its arguments; name is the
// argv[0] the program is to see, empty for its path. In a native build that is
// the program itself. In a cross build it is the emulator that ctest runs the
// tests under (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR), with the
// program and its arguments after it: the host cannot start the target's
// programs itself. Every test that starts a built program goes through here.
ProgramCommand builtProgramCommand(const std::string& binary,
                                   const std::vector<std::string>& arguments = {},
                                   const std::string& name = {});

// Whether the built programs run under an emulator (a cross build's tests),
// for a test that needs what the emulator does not give to say why it skips.
bool builtProgramsRunUnderEmulator();

// Runs the built greldock with drive C: mapped to a directory and the working
// directory there, in an environment of that mapping and a PATH only.
SpawnedRun spawnProgram(const std::string& driveC, const SpawnOptions& options = {});

}  // namespace greldock::testing
