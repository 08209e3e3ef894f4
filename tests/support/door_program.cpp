#include "support/door_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "support/spawn_options.h"

namespace greldock::testing {

namespace {

// Everything the child needs is made before the fork.
struct ChildCall {
    std::vector<std::string> environment;
    ProgramCommand command;
    std::vector<char*> environmentPointers;
    std::vector<char*> wordPointers;

    ChildCall(const std::string& driveC, const std::vector<std::string>& arguments,
              const std::string& binary = GRELDOCK_DOOR_BINARY)
        : environment{"GRELDOCK_DRIVE_C=" + driveC, "PATH=/usr/bin:/bin"},
          command(builtProgramCommand(binary, arguments)) {
        for (std::string& item : environment) environmentPointers.push_back(item.data());
        environmentPointers.push_back(nullptr);
        for (std::string& word : command.arguments) wordPointers.push_back(word.data());
        wordPointers.push_back(nullptr);
    }
};

pid_t start(const std::string& driveC, const ChildCall& call, int output, int errors) {
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(output < 0 ? nothing : output, STDOUT_FILENO);
        dup2(errors < 0 ? nothing : errors, STDERR_FILENO);
        if (chdir(driveC.c_str()) != 0)
            _exit(120);
        execve(call.command.path.c_str(), call.wordPointers.data(),
               call.environmentPointers.data());
        _exit(121);
    }
    return child;
}

std::string contentOf(std::FILE* file) {
    std::string bytes;
    std::rewind(file);
    std::array<char, 4096> chunk;
    std::size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        bytes.append(chunk.data(), got);
    std::fclose(file);
    return bytes;
}

}  // namespace

int waitForProgram(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t startQuietProgram(const std::string& driveC, const std::vector<std::string>& arguments,
                        const std::string& binary) {
    ChildCall call(driveC, arguments, binary);
    return start(driveC, call, -1, -1);
}

DoorProgramRun runDoorProgram(const std::string& driveC,
                              const std::vector<std::string>& arguments) {
    ChildCall call(driveC, arguments);
    std::FILE* output = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    if (output == nullptr || errors == nullptr)
        throw std::runtime_error("tmpfile failed");
    pid_t child = start(driveC, call, fileno(output), fileno(errors));
    DoorProgramRun run;
    run.exitStatus = waitForProgram(child);
    run.standardOutput = contentOf(output);
    run.standardError = contentOf(errors);
    return run;
}

}  // namespace greldock::testing
