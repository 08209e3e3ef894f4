#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// A drive C: with the configuration naming C:\BBS and level 10.
class DropFileRun : public ::testing::Test {
  protected:
    TempTree tree;

    void SetUp() override {
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
        tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
    }
};

TEST_F(DropFileRun, OtherLevelEmptiesTheNoticeFileAndTakesTheNoUserExit) {
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.level = "20"}));
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + noUserLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
    EXPECT_FALSE(tree.exists("BBS/display/57.BBS"));
}

TEST_F(DropFileRun, OtherLevelCreatesAMissingNoticeFileEmpty) {
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.level = "20"}));
    tree.makeDirectory("BBS/display");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.output, bannerBytes + noUserLines);
    EXPECT_EQ(tree.listAll(),
              (std::vector<std::string>{"BBS", "BBS/TRIBBS.SYS", "BBS/WELCOME.TXT", "BBS/display",
                                        "BBS/display/1.BBS", "tribbs", "tribbs/greldock.cfg"}));
    EXPECT_EQ(tree.readFile("BBS/display/1.BBS"), "");
}

TEST_F(DropFileRun, MissingDropFileLeavesTheNoticeFileUntouched) {
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "an old notice\r\n");
}

TEST_F(DropFileRun, ShortDropFileLeavesTheNoticeFileEmpty) {
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({}, 20));
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
}

TEST_F(DropFileRun, LevelBeyond16BitsTakesTheDropFileTrap) {
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.level = "40000"}));
    tree.makeDirectory("BBS/display");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.BBS"), "");
}

TEST_F(DropFileRun, MissingDisplayDirectoryTakesTheDropFileTrap) {
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.level = "10"}));
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + dropFileTrapLines);
    EXPECT_FALSE(tree.exists("BBS/display"));
}

}  // namespace
}  // namespace greldock::testing
