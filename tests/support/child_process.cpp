#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace greldock::testing {

SpawnedRun waitForChild(long child) {
    SpawnedRun result;
    int status = 0;
    while (waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.endingSignal = WTERMSIG(status);
    return result;
}

SpawnedRun runInChild(const std::function<int()>& work,
                      const std::function<void(long child)>& whileRunning) {
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        int status = 126;
        try {
            status = work();
        } catch (...) {
        }
        _exit(status);
    }
    if (whileRunning)
        whileRunning(child);
    return waitForChild(child);
}

}  // namespace greldock::testing
