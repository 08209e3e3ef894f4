/*
 * Runs the whole program over a temporary board tree and compares the files it leaves, byte for
 * byte, with the sample block and the template. One test uses the shipped example board; the
 * others share a fixture that writes a small board and swaps the drop file between runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

TEST(NoticeRun, TheExampleBoardGetsTheNoticeAndTheCallersDisplayFile) {
    TempTree tree;
    std::filesystem::copy(std::string(GRELDOCK_SOURCE_DIR) + "/example", tree.root(),
                          std::filesystem::copy_options::recursive);
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes);
    EXPECT_EQ(tree.readFile("bbs/display/1.BBS"), sampleNoticeBlock());
    // The expected block comes from a helper, so the fixed size catches a change in the helper
    // itself.
    EXPECT_EQ(sampleNoticeBlock().size(), 399U);
    EXPECT_EQ(tree.readFile("bbs/display/57.BBS"), tree.readFile("bbs/welcome.txt"));
}

class NoticeFile : public ::testing::Test {
  protected:
    TempTree tree;

    void SetUp() override {
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
        tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
        tree.makeDirectory("BBS/DISPLAY");
    }

    // The tree is kept between calls, so each run starts with the notice file left by the one
    // before.
    std::string runFor(const std::string& userName, const std::string& level) {
        tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.userName = userName, .level = level}));
        EXPECT_EQ(runProgram(tree.root()).exitStatus, 0);
        return tree.readFile("BBS/DISPLAY/1.BBS");
    }
};

TEST_F(NoticeFile, HoldsOnlyTheBlockOfTheLatestUnvalidatedCaller) {
    EXPECT_EQ(runFor("SAMPLE CALLER", "10"), sampleNoticeBlock());
    // Level 20 differs from the configured 10, so the earlier block must go and nothing replace
    // it.
    EXPECT_EQ(runFor("SAMPLE CALLER", "20"), "");
    EXPECT_EQ(runFor("OTHER CALLER", "10"), sampleNoticeBlock({.userName = "OTHER CALLER"}));
}

TEST_F(NoticeFile, ABlockOverOneBufferIsStoredWhole) {
    std::string longName(600, 'N');
    EXPECT_EQ(runFor(longName, "10"), sampleNoticeBlock({.userName = longName}));
}

}  // namespace
}  // namespace greldock::testing
