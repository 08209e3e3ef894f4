// A run killed outright (SIGKILL, which no program can hold off) at a moment
// chosen at random, a thousand times: the notice file must hold the old
// notice or the whole new one every time, never an empty or a cut file, and
// the caller's display file nothing or the whole copy.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "real_host.h"
#include "run/notice_run.h"
#include "support/child_process.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

const char* const noticePath = "BBS/DISPLAY/1.BBS";
const char* const displayPath = "BBS/DISPLAY/57.BBS";

// Values long enough that the notice takes several buffers and more than a
// page, so that a file written in place would show a part of it.
const SampleCaller longCaller{.userName = std::string(3000, 'N'), .alias = std::string(3000, 'A')};

std::string welcome() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i) + " of the welcome.\r\n";
    return text;
}

// An earlier notice longer than the new one, so that a new notice written
// over it would leave its end behind.
std::string earlierNotice() {
    return std::string(9000, 'o') + "\r\n";
}

void writeBoard(const TempTree& tree) {
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile(longCaller));
    tree.writeFile("BBS/WELCOME.TXT", welcome());
}

void resetFiles(const TempTree& tree) {
    tree.writeFile(noticePath, earlierNotice());
    std::filesystem::remove(tree.path(displayPath));
}

// Runs greldock in a child process, with its screen output thrown away;
// whileRunning, when given, runs in the test meanwhile with the child's id.
SpawnedRun runInAChild(const TempTree& tree,
                       const std::function<void(long child)>& whileRunning = {}) {
    return runInChild(
        [&] {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            RealFiles host;
            TreeFiles files(host, tree.root());
            RealProcess process;
            return runGreldock(files, files.environment(), process);
        },
        whileRunning);
}

std::chrono::microseconds longestRun(const TempTree& tree) {
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; i < 5; ++i) {
        resetFiles(tree);
        auto start = std::chrono::steady_clock::now();
        SpawnedRun run = runInAChild(tree);
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        EXPECT_EQ(run.exitStatus, 0);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(longest);
}

TEST(KilledRuns, LeaveTheOldNoticeOrTheWholeNewOne) {
    TempTree tree;
    writeBoard(tree);
    const std::chrono::microseconds runTime = longestRun(tree);
    const std::string newNotice = tree.readFile(noticePath);
    ASSERT_EQ(newNotice, sampleNoticeBlock(longCaller));
    ASSERT_EQ(tree.readFile(displayPath), welcome());

    std::mt19937 random(20261225);
    std::uniform_int_distribution<long long> delay(0, runTime.count() * 6 / 5);
    int oldLeft = 0;
    int newLeft = 0;
    int leftovers = 0;
    for (int row = 0; row < 1000; ++row) {
        resetFiles(tree);
        long long microseconds = delay(random);
        runInAChild(tree, [microseconds](long child) {
            timespec pause{static_cast<time_t>(microseconds / 1000000),
                           static_cast<long>(microseconds % 1000000) * 1000};
            nanosleep(&pause, nullptr);
            kill(static_cast<pid_t>(child), SIGKILL);
        });

        SCOPED_TRACE("row " + std::to_string(row) + ", killed after " +
                     std::to_string(microseconds) + " us");
        std::string notice = tree.readFile(noticePath);
        if (notice == earlierNotice()) {
            ++oldLeft;
        } else {
            ASSERT_EQ(notice.size(), newNotice.size()) << "the notice file is cut or mixed";
            ASSERT_EQ(notice, newNotice);
            ++newLeft;
        }
        if (tree.exists(displayPath)) {
            std::string display = tree.readFile(displayPath);
            ASSERT_TRUE(display.empty() || display == welcome())
                << "the display file holds " << display.size() << " bytes";
        }
        // A kill in the instant between naming a new file and renaming it
        // leaves that file under a name no DOS path reaches; there is one such
        // name per file, which the next run of that file puts aside.
        int named = 0;
        for (const std::string& name : tree.listAll()) named += name.starts_with("BBS/DISPLAY/.");
        ASSERT_LE(named, 2);
        leftovers += named;
    }
    std::printf(
        "[ kills    ] runs of up to %lld us killed 1000 times: the old notice left %d "
        "times, the new one %d; a new file named but not yet renamed found %d times\n",
        static_cast<long long>(runTime.count()), oldLeft, newLeft, leftovers);
}

}  // namespace
}  // namespace greldock::testing
