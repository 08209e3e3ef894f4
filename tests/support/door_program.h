#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace greldock::testing {

// What a run of the built greldock-door gave: its status, and what it wrote
// to standard output (which must stay empty) and to standard error.
struct DoorProgramRun {
    int exitStatus = -1;  // -1 when a signal ended it
    std::string standardOutput;
    std::string standardError;
};

// Runs the built greldock-door with drive C: mapped to a directory and the
// working directory there, standard input /dev/null, and no terminal.
DoorProgramRun runDoorProgram(const std::string& driveC, const std::vector<std::string>& arguments);

// Starts a built program (greldock-door unless another is named) so, with
// standard output and standard error on /dev/null, and gives its process id;
// waitForProgram gives its exit status.
pid_t startQuietProgram(const std::string& driveC, const std::vector<std::string>& arguments,
                        const std::string& binary = GRELDOCK_DOOR_BINARY);
int waitForProgram(pid_t child);

}  // namespace greldock::testing
