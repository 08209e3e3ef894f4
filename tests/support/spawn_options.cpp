/*
 * Starts a program in a child process with chosen outputs, limits, user and environment, and
 * collects what it wrote. startProcess copies the call into a ChildPlan, opens the outputs and
 * forks; the child applies the plan in runChild and execs, or exits with a status from 120 to 126
 * that tells which step failed. finishProcess then drains the pipe, waits for the child and reads
 * temporary files back, in that order. spawnProcess joins the two for a program that is not on a
 * terminal.
 */
#include "support/spawn_options.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace greldock::testing {

namespace {

// Everything the child needs, prepared before fork so the child only makes
// system calls.
struct ChildPlan {
    std::vector<std::string> arguments;
    // These point into the strings of arguments, so a copy of the plan would still point at the
    // first plan's strings.
    std::vector<char*> argumentPointers;
    std::vector<std::string> environment;
    std::vector<char*> environmentPointers;  // empty: the test's own environment
    std::string workingDirectory;
    int outputDescriptor = -1;  // becomes standard output
    int errorDescriptor = -1;   // becomes standard error when not -1
    bool captureErrors = false;
    bool onTerminal = false;  // the three standard streams are a terminal already
    std::optional<unsigned long long> openFileLimit;
    std::optional<unsigned long long> fileSizeLimit;
    std::optional<unsigned> userId;
    std::optional<unsigned> timeLimitSeconds;
    std::string program;  // empty: looked up from the first argument
    std::function<bool()> beforeExec;
};

// Ends the list with the null pointer that exec needs, so two words give three pointers. The words
// must outlive the result unchanged.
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
    // Reached when close_range is not there or fails. The cap bounds the loop where the limit is
    // unknown (-1) or very large.
    long highest = sysconf(_SC_OPEN_MAX);
    if (highest < 0 || highest > 65536)
        highest = 65536;
    for (int descriptor = 3; descriptor < highest; ++descriptor) close(descriptor);
}

void redirectStandardStreams(const ChildPlan& plan) {
    // The copy made by dup2 does not inherit close-on-exec, so it outlives exec although the pipe
    // was opened with that flag.
    if (dup2(plan.outputDescriptor, STDOUT_FILENO) < 0)
        _exit(122);
    // With no descriptor of its own and captureErrors off, standard error stays the test's.
    int errors = plan.errorDescriptor;
    if (errors < 0 && plan.captureErrors)
        errors = plan.outputDescriptor;
    if (errors >= 0 && dup2(errors, STDERR_FILENO) < 0)
        _exit(122);
    // The program reads an end of file at once instead of waiting for the test's input.
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0)
        _exit(122);
}

// Leaves through _exit on failure, so that the test's exit handlers and buffered output do not run
// a second time in the child.
[[noreturn]] void runChild(const ChildPlan& plan) {
    if (!plan.onTerminal)
        redirectStandardStreams(plan);
    // Must follow the redirection, which still needs the plan's descriptors, and come before
    // beforeExec, whose own descriptors would be closed too.
    closeInheritedDescriptors();
    // An ignored signal stays ignored across exec, so the default is put back in case the test
    // ignores this one.
    signal(SIGPIPE, SIG_DFL);
    if (!plan.workingDirectory.empty() && chdir(plan.workingDirectory.c_str()) != 0)
        _exit(120);
    // Changes the soft limit alone; a value above the hard limit is refused and ends in status
    // 123.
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
        // Groups go first, because an ordinary user may no longer change them. Setting the real,
        // effective and saved ids together leaves no old id to return to.
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(125);
    }
    // An alarm outlives exec: it ends a program that would wait for ever.
    if (plan.timeLimitSeconds)
        alarm(*plan.timeLimitSeconds);
    if (!plan.environmentPointers.empty())
        environ = const_cast<char**>(plan.environmentPointers.data());
    // Runs with the limits, user and environment already in place, so it meets the conditions the
    // program will have.
    if (plan.beforeExec && !plan.beforeExec())
        _exit(126);
    // A separate path lets the first argument differ from the file that runs. Otherwise execvp
    // searches the PATH of the environment set above.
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
    // Zero comes once the last write end is closed, including one held by a process the program
    // started. Other errors than an interruption end the reading with the bytes so far.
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

std::string contentOf(std::FILE* file) {
    std::string bytes;
    // The child writes through the same open file and so moves its position; without the rewind
    // the reading would start behind its output.
    std::rewind(file);
    std::array<char, 4096> chunk;
    std::size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        bytes.append(chunk.data(), got);
    std::fclose(file);
    return bytes;
}

// One of the child's outputs: the descriptor the child writes to, and what
// the test keeps to read it back.
struct OpenedOutput {
    int childEnd = -1;          // -1: the test's own
    int readEnd = -1;           // a pipe's end that the test reads
    std::FILE* file = nullptr;  // a temporary file read back after the end

    // After the fork: closes the child's end unless it is the file the test
    // reads back, which goes into kept; gives a pipe's end to read, or -1.
    int keepOpen(std::FILE*& kept) const {
        // A write end left open in the test would keep readToEnd from seeing the end of the pipe.
        if (file == nullptr && childEnd >= 0)
            close(childEnd);
        kept = file;
        return readEnd;
    }
};

int openDevice(const char* path) {
    int descriptor = open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error(std::string("cannot open ") + path);
    return descriptor;
}

OpenedOutput openOutput(OutputTarget target) {
    OpenedOutput output;
    switch (target) {
        case OutputTarget::DevFull:
            output.childEnd = openDevice("/dev/full");
            return output;
        case OutputTarget::Discarded:
            output.childEnd = openDevice("/dev/null");
            return output;
        case OutputTarget::TemporaryFile:
            output.file = std::tmpfile();
            if (output.file == nullptr)
                throw std::runtime_error("tmpfile failed");
            output.childEnd = fileno(output.file);
            return output;
        case OutputTarget::Captured:
        case OutputTarget::ClosedPipe:
            break;
    }
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    output.childEnd = pipeEnds[1];
    output.readEnd = pipeEnds[0];
    if (target == OutputTarget::ClosedPipe) {
        // No reader is left before the program writes its first byte.
        close(pipeEnds[0]);
        output.readEnd = -1;
    }
    return output;
}

RunningProcess startOnTerminal(const ChildPlan& plan) {
    RunningProcess process;
    // The child gets the terminal as its three standard streams, and the test gets the other side
    // in process.terminal.
    pid_t child = forkpty(&process.terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        throw std::runtime_error("forkpty failed");
    if (child == 0)
        runChild(plan);
    process.id = child;
    return process;
}

}  // namespace

RunningProcess startProcess(const ProcessCall& call) {
    if (call.arguments.empty())
        throw std::invalid_argument("no program to spawn");
    // finishProcess drains one pipe only; a second one left unread could fill up and block the
    // program.
    if (call.errorOutput == OutputTarget::Captured)
        throw std::invalid_argument("standard error apart is not read from a pipe");
    // redirectStandardStreams prefers the separate descriptor, so captureErrors would be dropped
    // without a word.
    if (call.errorOutput && call.captureErrors)
        throw std::invalid_argument("standard error goes apart or into the output, not both");
    ChildPlan plan;
    plan.arguments = call.arguments;
    plan.argumentPointers = pointersTo(plan.arguments);
    // An empty list still gives one null pointer, so the program gets an empty environment and not
    // the test's own.
    if (call.environment) {
        plan.environment = *call.environment;
        plan.environmentPointers = pointersTo(plan.environment);
    }
    plan.workingDirectory = call.workingDirectory;
    plan.captureErrors = call.captureErrors;
    plan.onTerminal = call.onTerminal;
    plan.openFileLimit = call.openFileLimit;
    plan.fileSizeLimit = call.fileSizeLimit;
    plan.userId = call.userId;
    plan.timeLimitSeconds = call.timeLimitSeconds;
    plan.program = call.program;
    plan.beforeExec = call.beforeExec;
    // Returns before the outputs are opened, so call.output and call.errorOutput have no effect on
    // a terminal.
    if (call.onTerminal)
        return startOnTerminal(plan);
    OpenedOutput output = openOutput(call.output);
    OpenedOutput errors;
    if (call.errorOutput)
        errors = openOutput(*call.errorOutput);
    plan.outputDescriptor = output.childEnd;
    plan.errorDescriptor = errors.childEnd;

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runChild(plan);

    RunningProcess process;
    process.id = child;
    process.outputPipe = output.keepOpen(process.outputFile);
    // The returned descriptor can be dropped: with Captured refused above, it is -1.
    errors.keepOpen(process.errorFile);
    return process;
}

SpawnedRun finishProcess(RunningProcess& process) {
    std::string output;
    // Drains the pipe before waiting, since a program blocked on a full pipe would not end.
    if (process.outputPipe >= 0) {
        output = readToEnd(process.outputPipe);
        close(process.outputPipe);
        process.outputPipe = -1;
    }
    SpawnedRun result = waitForChild(process.id);
    result.output = process.outputFile != nullptr ? contentOf(process.outputFile) : output;
    if (process.errorFile != nullptr)
        result.errors = contentOf(process.errorFile);
    // contentOf has closed both files, so the pointers must not be used again.
    process.outputFile = process.errorFile = nullptr;
    return result;
}

SpawnedRun spawnProcess(const ProcessCall& call) {
    if (call.onTerminal)
        throw std::invalid_argument("a program on a terminal needs startProcess and a reader");
    RunningProcess process = startProcess(call);
    return finishProcess(process);
}

}  // namespace greldock::testing
