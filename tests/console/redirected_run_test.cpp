#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// With no configuration the run writes only console text, so a standard output
// that takes nothing must change nothing but what is seen.
TEST(RedirectedRun, AFullDeviceOnStandardOutputIsIgnoredAndTheRunEndsNormally) {
    TempTree drive;
    int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full on this machine";
    close(full);
    SpawnOptions options;
    options.output = OutputTarget::DevFull;
    SpawnedRun run = spawnProgram(drive.root(), options);
    EXPECT_EQ(run.endingSignal, 0);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(RedirectedRun, AClosedPipeOnStandardOutputIsIgnoredAndTheRunEndsNormally) {
    TempTree drive;
    SpawnOptions options;
    options.output = OutputTarget::ClosedPipe;
    SpawnedRun run = spawnProgram(drive.root(), options);
    EXPECT_EQ(run.endingSignal, 0);
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
}  // namespace greldock::testing
