/*
 * Runs a piece of a test in a forked child and reports how the child ended, with its output if
 * wanted. startChild forks, the parent then waits through waitForChild or polls through
 * childIfEnded, and endingOf turns the wait status into a SpawnedRun. Output travels through a
 * pipe that the parent drains before it waits.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace greldock::testing {

namespace {

// An exit fills exitStatus and a signal fills endingSignal; the other field keeps its default.
SpawnedRun endingOf(int status) {
    SpawnedRun result;
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.endingSignal = WTERMSIG(status);
    return result;
}

// Forks a child that runs work and ends with its status, or 126 when work
// throws, so that the child never goes back into the test framework.
pid_t startChild(const std::function<int()>& work) {
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        int status = 126;
        try {
            status = work();
        } catch (...) {
        }
        // _exit skips the exit handlers and stream buffers copied from the parent. With exit,
        // output the parent had buffered before the fork could appear twice.
        _exit(status);
    }
    return child;
}

// write may take fewer bytes than offered, so the loop goes on from what is done. A result of 0
// counts as failure, since repeating it might never end.
bool writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string readAll(int descriptor) {
    std::string text;
    std::array<char, 4096> chunk;
    ssize_t got;
    // Ends at 0, which a pipe gives once every write end is closed. On an error the text read so
    // far is returned.
    while ((got = read(descriptor, chunk.data(), chunk.size())) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

SpawnedRun waitForChild(long child) {
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(static_cast<pid_t>(child), &status, 0)) < 0 && errno == EINTR) {
    }
    // A child that cannot be waited for must not pass for one that exited 0.
    if (waited != static_cast<pid_t>(child))
        return {};
    return endingOf(status);
}

std::optional<SpawnedRun> childIfEnded(long child) {
    int status = 0;
    pid_t waited;
    // WNOHANG makes waitpid return 0 while the child still runs. Once an ending has been returned
    // the child is reaped, and asking again throws.
    while ((waited = waitpid(static_cast<pid_t>(child), &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (waited < 0)
        throw std::runtime_error("not a child of the test to wait for");
    if (waited == 0)
        return std::nullopt;
    return endingOf(status);
}

SpawnedRun runInChild(const std::function<int()>& work,
                      const std::function<void(long child)>& whileRunning) {
    pid_t child = startChild(work);
    // Runs in the parent. The child may have ended by then, but its process number stays taken
    // until the wait below.
    if (whileRunning)
        whileRunning(child);
    return waitForChild(child);
}

SpawnedRun runInChildWithOutput(const std::function<int(std::string& output)>& work) {
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = startChild([&] {
        close(pipeEnds[0]);
        std::string output;
        int status = 126;
        try {
            status = work(output);
        } catch (...) {
        }
        // The output is sent only after work has returned or thrown, and a failed write turns any
        // status into 126.
        return writeAll(pipeEnds[1], output) ? status : 126;
    });
    // The parent's own write end must be closed first, or readAll would never see the end of the
    // pipe.
    close(pipeEnds[1]);
    // Read before waiting: a child with more output than the pipe holds blocks in write until it
    // is drained, and waiting first would leave both stuck.
    std::string output = readAll(pipeEnds[0]);
    close(pipeEnds[0]);
    SpawnedRun result = waitForChild(child);
    result.output = std::move(output);
    return result;
}

}  // namespace greldock::testing
