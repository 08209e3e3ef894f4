/*
 * Runs built programs as child processes, with doorCall setting up the drive mapping, environment
 * and working directory alike for both ways of running. runDoorProgram waits for the end and gives
 * back what was written, while startQuietProgram returns at once with the process id. Such an id
 * must later go to waitForProgram, which collects the ended child.
 */
#include "support/door_program.h"

#include <utility>

#include "support/spawn_options.h"

namespace greldock::testing {

namespace {

ProcessCall doorCall(const std::string& driveC, const std::vector<std::string>& arguments,
                     const std::string& binary) {
    ProgramCommand command = builtProgramCommand(binary, arguments);
    ProcessCall call;
    call.program = command.path;
    call.arguments = std::move(command.arguments);
    call.environment = {{"GRELDOCK_DRIVE_C=" + driveC, "PATH=/usr/bin:/bin"}};
    call.workingDirectory = driveC;
    return call;
}

}  // namespace

int waitForProgram(pid_t child) {
    // Only the exit status is passed on, so a child ended by a signal shows as -1 and the signal's
    // number is dropped.
    return waitForChild(child).exitStatus;
}

pid_t startQuietProgram(const std::string& driveC, const std::vector<std::string>& arguments,
                        const std::string& binary) {
    ProcessCall call = doorCall(driveC, arguments, binary);
    call.output = OutputTarget::Discarded;
    call.errorOutput = OutputTarget::Discarded;
    return static_cast<pid_t>(startProcess(call).id);
}

DoorProgramRun runDoorProgram(const std::string& driveC,
                              const std::vector<std::string>& arguments) {
    ProcessCall call = doorCall(driveC, arguments, GRELDOCK_DOOR_BINARY);
    // Files rather than pipes: nothing the door leaves running can hold the
    // test up by keeping a pipe open.
    call.output = OutputTarget::TemporaryFile;
    call.errorOutput = OutputTarget::TemporaryFile;
    SpawnedRun run = spawnProcess(call);
    return {run.exitStatus, std::move(run.output), std::move(run.errors)};
}

}  // namespace greldock::testing
