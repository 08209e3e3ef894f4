#include "support/spawn_options.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace greldock::testing {

namespace {

// Everything the child needs, prepared before fork so the child only makes
// system calls.
struct ChildPlan {
    std::vector<std::string> arguments;
    std::vector<char*> argumentPointers;
    std::vector<std::string> environment;
    std::vector<char*> environmentPointers;  // empty: the test's own environment
    std::string workingDirectory;
    int outputDescriptor = -1;  // becomes standard output
    bool captureErrors = false;
    int readEnd = -1;  // the test's end of a captured pipe, closed in the child
    std::optional<unsigned long long> openFileLimit;
    std::optional<unsigned long long> fileSizeLimit;
    std::optional<unsigned> userId;
    std::optional<unsigned> timeLimitSeconds;
    std::string program;  // empty: looked up from the first argument
    std::function<bool()> beforeExec;
};

std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

void closeInheritedDescriptors() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
        return;
#endif
    long highest = sysconf(_SC_OPEN_MAX);
    if (highest < 0 || highest > 65536)
        highest = 65536;
    for (int descriptor = 3; descriptor < highest; ++descriptor) close(descriptor);
}

[[noreturn]] void runChild(const ChildPlan& plan) {
    if (plan.readEnd >= 0)
        close(plan.readEnd);
    if (dup2(plan.outputDescriptor, STDOUT_FILENO) < 0)
        _exit(122);
    if (plan.captureErrors && dup2(plan.outputDescriptor, STDERR_FILENO) < 0)
        _exit(122);
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0)
        _exit(122);
    closeInheritedDescriptors();
    signal(SIGPIPE, SIG_DFL);
    if (!plan.workingDirectory.empty() && chdir(plan.workingDirectory.c_str()) != 0)
        _exit(120);
    if (plan.openFileLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(*plan.openFileLimit);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(123);
    }
    if (plan.fileSizeLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(*plan.fileSizeLimit);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(124);
    }
    if (plan.userId) {
        auto id = static_cast<uid_t>(*plan.userId);
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(125);
    }
    // An alarm outlives exec: it ends a program that would wait for ever.
    if (plan.timeLimitSeconds)
        alarm(*plan.timeLimitSeconds);
    if (!plan.environmentPointers.empty())
        environ = const_cast<char**>(plan.environmentPointers.data());
    if (plan.beforeExec && !plan.beforeExec())
        _exit(126);
    if (!plan.program.empty())
        execv(plan.program.c_str(), plan.argumentPointers.data());
    else
        execvp(plan.argumentPointers[0], plan.argumentPointers.data());
    _exit(121);
}

std::string readToEnd(int descriptor) {
    std::string bytes;
    std::array<char, 4096> chunk;
    ssize_t got;
    while ((got = read(descriptor, chunk.data(), chunk.size())) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

// Opens where the child's standard output goes: plan.outputDescriptor, and
// plan.readEnd when the test reads it.
void openOutput(OutputTarget target, ChildPlan& plan) {
    if (target == OutputTarget::DevFull) {
        plan.outputDescriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (plan.outputDescriptor < 0)
            throw std::runtime_error("cannot open /dev/full");
        return;
    }
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    plan.outputDescriptor = pipeEnds[1];
    plan.readEnd = pipeEnds[0];
    if (target == OutputTarget::ClosedPipe) {
        // No reader is left before the program writes its first byte.
        close(pipeEnds[0]);
        plan.readEnd = -1;
    }
}

}  // namespace

SpawnedRun spawnProcess(const ProcessCall& call) {
    if (call.arguments.empty())
        throw std::invalid_argument("no program to spawn");
    ChildPlan plan;
    plan.arguments = call.arguments;
    plan.argumentPointers = pointersTo(plan.arguments);
    if (call.environment) {
        plan.environment = *call.environment;
        plan.environmentPointers = pointersTo(plan.environment);
    }
    plan.workingDirectory = call.workingDirectory;
    plan.captureErrors = call.captureErrors;
    plan.openFileLimit = call.openFileLimit;
    plan.fileSizeLimit = call.fileSizeLimit;
    plan.userId = call.userId;
    plan.timeLimitSeconds = call.timeLimitSeconds;
    plan.program = call.program;
    plan.beforeExec = call.beforeExec;
    openOutput(call.output, plan);

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runChild(plan);

    close(plan.outputDescriptor);
    std::string output;
    if (plan.readEnd >= 0) {
        output = readToEnd(plan.readEnd);
        close(plan.readEnd);
    }
    SpawnedRun result = waitForChild(child);
    result.output = std::move(output);
    return result;
}

}  // namespace greldock::testing
