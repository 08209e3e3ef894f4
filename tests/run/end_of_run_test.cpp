/*
 * Checks how a run ends: what is closed, which status is set, what is reported and when a key is
 * waited for. The fixture joins channels on a scratch drive to a recorded process, so a test can
 * leave outputs open, plan write faults, end the run and then look at the status, the screen text
 * and the files.
 */
#include "run/end_of_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/plain_console.h"
#include "run/untrapped_report.h"
#include "support/recording_process.h"
#include "support/scratch_channels.h"

namespace greldock {
namespace {

using testing::RecordingProcess;

class EndOfRunTest : public testing::ScratchChannels {
  protected:
    RecordingProcess process;
    PlainConsole console{process};
    TrapState traps;
    // Members are built in the order they are declared, so the traps, the console and the process
    // must stay above this one.
    EndOfRun end{traps, channels, console, process};

    void openThreeOutputs() {
        for (int number = 1; number <= 3; ++number) {
            channels.openChannel("f" + std::to_string(number) + ".txt", number, OpenMode::Output);
            // These ten bytes are not in the file yet; they are written when the channel is
            // closed, which is how a fault planned later can still hit them.
            channels.writeText(number, "bytes of " + std::to_string(number));
        }
    }
};

TEST(UntrappedFailureReport, IsTheFixedLineAroundTheMessageAndLocation) {
    EXPECT_EQ(untrappedFailureReport(FailureNumber::DiskFull, Step::EndOfRun),
              "\r\nDisk full in line No line number in module GRELDOCK at address 0010:003D\r\n");
}

TEST_F(EndOfRunTest, ANormalEndClosesEverythingWithStatusZeroAndNoPrompt) {
    openThreeOutputs();
    // With both streams on a terminal a prompt would be possible, so its absence below is due to
    // the normal end.
    process.inputIsTerminal = process.outputIsTerminal = true;
    traps.setTrap(Trap::TemplateTrap);
    traps.recordFailure(FailureNumber::FileNotFound);  // a trapped failure led here
    end.endRun();
    EXPECT_EQ(traps.exitStatus(), 0);
    EXPECT_EQ(process.output, "");
    EXPECT_EQ(process.keyPrompts, 0);
    EXPECT_FALSE(traps.dispatchEnabled());
    EXPECT_EQ(process.interruptKeysRestored, 1);
    EXPECT_EQ(tree.readFile("F3.TXT"), "bytes of 3");
}

TEST_F(EndOfRunTest, EachCloseFailureIsReportedInClosingOrderAndClosingGoesOn) {
    openThreeOutputs();
    process.inputIsTerminal = process.outputIsTerminal = true;
    // Closing makes one write for each channel, in the order 1, 2, 3. The first takes only 2 of 10
    // bytes, which counts as a full disk and leaves "by"; the second goes through; the third fails
    // and is reported as permission denied.
    files.shortenWrite(1, 2);
    files.failCall(HostCall::Write, 3, EROFS);
    end.setStep(Step::EndOfRun);
    end.endRun();
    EXPECT_EQ(traps.exitStatus(), 255);
    EXPECT_EQ(
        process.output,
        "\r\nDisk full in line No line number in module GRELDOCK at address 0010:003D\r\n"
        "\r\nPermission denied in line No line number in module GRELDOCK at address 0010:0046\r\n"
        "\r\nHit any key to return to system\r\n");
    // Two failures were reported, but the key is asked for once, after the last report.
    EXPECT_EQ(process.keyPrompts, 1);
    EXPECT_TRUE(channels.openNumbers().empty());
    EXPECT_EQ(files.openDescriptors(), 0);
    EXPECT_EQ(tree.readFile("F1.TXT"), "by");
    EXPECT_EQ(tree.readFile("F2.TXT"), "bytes of 2");
}

TEST_F(EndOfRunTest, TheKeyPromptWaitsOnlyWhenBothStandardStreamsAreTerminals) {
    // The pair with both streams on a terminal is left out because there the prompt does wait, as
    // the test above shows.
    for (auto [input, output] : {std::pair{false, true}, {true, false}, {false, false}}) {
        RecordingProcess quiet;
        quiet.inputIsTerminal = input;
        quiet.outputIsTerminal = output;
        // A new state each round, so the status 255 cannot be left over from the round before.
        TrapState state;
        EndOfRun ending{state, channels, console, quiet};
        ending.endAfterUntrappedFailure(FailureNumber::IllegalFunctionCall);
        EXPECT_EQ(state.exitStatus(), 255);
        EXPECT_EQ(quiet.keyPrompts, 0);
        EXPECT_EQ(quiet.output.find("Hit any key"), std::string::npos);
    }
}

}  // namespace
}  // namespace greldock
