#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_tree.h"

namespace greldock {
namespace {

using testing::TempTree;

// Runs the built program in a drive tree with its standard output on the given
// descriptor, and gives its exit status.
int runWithOutput(const std::string& driveC, int output) {
    pid_t child = fork();
    if (child == 0) {
        dup2(output, STDOUT_FILENO);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        if (chdir(driveC.c_str()) != 0)
            _exit(120);
        std::string drive = "GRELDOCK_DRIVE_C=" + driveC;
        char* environment[] = {drive.data(), nullptr};
        char* arguments[] = {const_cast<char*>(GRELDOCK_BINARY), nullptr};
        execve(GRELDOCK_BINARY, arguments, environment);
        _exit(121);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RedirectedRun, AFullDeviceOnStandardOutputIsIgnoredAndTheRunEndsNormally) {
    TempTree drive;
    int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full on this machine";
    EXPECT_EQ(runWithOutput(drive.root(), full), 0);
    close(full);
}

TEST(RedirectedRun, AClosedPipeOnStandardOutputIsIgnoredAndTheRunEndsNormally) {
    TempTree drive;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    EXPECT_EQ(runWithOutput(drive.root(), pipeEnds[1]), 0);
    close(pipeEnds[1]);
}

}  // namespace
}  // namespace greldock
