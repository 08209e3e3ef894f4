// How a test starts a built program, on every host: through the emulator of a
// cross build, in a drive C: of the test's own. Each host's spawnProcess does
// the starting itself.

#include <string>
#include <utility>
#include <vector>

#include "support/emulator.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {

namespace {

// The emulator and its options, none in a native build.
const char* const emulatorWords[] = {GRELDOCK_EMULATOR_WORDS nullptr};

// The environment a built program starts with: its drive C:, and on POSIX a
// PATH to find the emulator and the host's tools on.
std::vector<std::string> programEnvironment(const std::string& driveC) {
#ifdef _WIN32
    return {"GRELDOCK_DRIVE_C=" + driveC};
#else
    return {"GRELDOCK_DRIVE_C=" + driveC, "PATH=/usr/bin:/bin"};
#endif
}

}  // namespace

bool builtProgramsRunUnderEmulator() {
    return emulatorWords[0] != nullptr;
}

ProgramCommand builtProgramCommand(const std::string& binary,
                                   const std::vector<std::string>& arguments,
                                   const std::string& name) {
    ProgramCommand command;
    if (!builtProgramsRunUnderEmulator()) {
        command.path = binary;
        command.arguments.push_back(name.empty() ? binary : name);
    } else {
        for (const char* const* word = emulatorWords; *word != nullptr; ++word)
            command.arguments.emplace_back(*word);
        command.path = command.arguments.front();
        // qemu-user gives the program the argv[0] that -0 names.
        if (!name.empty())
            command.arguments.insert(command.arguments.end(), {"-0", name});
        command.arguments.push_back(binary);
    }
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return command;
}

SpawnedRun spawnProgram(const std::string& driveC, const SpawnOptions& options) {
    ProcessCall call;
    call.arguments = builtProgramCommand(GRELDOCK_BINARY).arguments;
    call.environment = programEnvironment(driveC);
    call.workingDirectory = driveC;
    call.output = options.output;
    call.openFileLimit = options.openFileLimit;
    call.fileSizeLimit = options.fileSizeLimit;
    return spawnProcess(call);
}

ProgramRun runProgram(const std::string& driveC, const ProgramCall& call) {
    ProcessCall process;
    process.arguments =
        builtProgramCommand(call.binary.empty() ? std::string(GRELDOCK_BINARY) : call.binary,
                            call.arguments)
            .arguments;
    std::vector<std::string> environment = programEnvironment(driveC);
    environment.insert(environment.end(), call.extraEnvironment.begin(),
                       call.extraEnvironment.end());
    process.environment = std::move(environment);
    process.workingDirectory = driveC;
    process.captureErrors = call.captureErrors;
    SpawnedRun run = spawnProcess(process);
    return {run.exitStatus, std::move(run.output)};
}

}  // namespace greldock::testing
