/*
 * Runs the program with a valid configuration and varies the drop file and the display directory.
 * Exit status 0 covers both the no-user exit and the drop file trap, so the tests tell them apart
 * by the output. The state of the notice file then shows the order of the steps: the drop file is
 * opened first, the notice is emptied next, and the drop file's fields are judged after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

const std::string banner =
    "GRELDOCK.EXE v1.03 by the GRELDOCK Linux authors\r\n"
    "      Free software; copy it to every sysop\r\n";
const std::string noUserLines = "\r\n\r\nNo users to process on this call.\r\n";
const std::string dropFileTrapLines =
    "\r\n\r\nTRIBBS.SYS not found or corrupted.\r\nCaller likely dropped carrier.\r\n";

// A drop file of 21 lines for a caller at the given security level.
std::string dropFile(const std::string& level, int fields = 21) {
    // The level goes in as text, so a test can pass one that does not fit 16 bits. The first line,
    // 57, is the user number that names the caller's display file.
    std::vector<std::string> lines = {"57",
                                      "SAMPLE CALLER",
                                      "XXXXXXXX",
                                      level,
                                      "N",
                                      "Y",
                                      "45",
                                      "555-555-0100",
                                      "SPRINGFIELD",
                                      "IL",
                                      "01/02/70",
                                      "1",
                                      "2",
                                      "14400",
                                      "19200",
                                      "Y",
                                      "Y",
                                      "N",
                                      "N",
                                      "NIGHT OWL",
                                      "N"};
    std::string bytes;
    // A smaller count cuts lines off the end: 20 leaves out the last "N". The index is not
    // checked, so fields must not exceed 21.
    for (int line = 0; line < fields; ++line) bytes += lines[line] + "\r\n";
    return bytes;
}

// A drive C: with the configuration naming C:\BBS and level 10.
class DropFileRun : public ::testing::Test {
  protected:
    TempTree tree;

    // Leaves out the drop file and the display directory on purpose: each test adds what it needs,
    // and some depend on one of them being absent.
    void SetUp() override {
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
        tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
    }
};

// Level 20 is not the configured 10, so the old notice is cleared but no display file is made for
// user 57.
TEST_F(DropFileRun, OtherLevelEmptiesTheNoticeFileAndTakesTheNoUserExit) {
    tree.writeFile("BBS/TRIBBS.SYS", dropFile("20"));
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + noUserLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
    EXPECT_FALSE(tree.exists("BBS/display/57.BBS"));
}

TEST_F(DropFileRun, OtherLevelCreatesAMissingNoticeFileEmpty) {
    tree.writeFile("BBS/TRIBBS.SYS", dropFile("20"));
    tree.makeDirectory("BBS/display");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.output, banner + noUserLines);
    // A new notice file gets the upper-case name 1.BBS, whereas an existing 1.bbs is reused under
    // its own spelling. The full listing also proves that nothing else was created.
    EXPECT_EQ(tree.listAll(),
              (std::vector<std::string>{"BBS", "BBS/TRIBBS.SYS", "BBS/WELCOME.TXT", "BBS/display",
                                        "BBS/display/1.BBS", "tribbs", "tribbs/greldock.cfg"}));
    EXPECT_EQ(tree.readFile("BBS/display/1.BBS"), "");
}

TEST_F(DropFileRun, MissingDropFileLeavesTheNoticeFileUntouched) {
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "an old notice\r\n");
}

TEST_F(DropFileRun, ShortDropFileLeavesTheNoticeFileEmpty) {
    // Level 10 matches the configuration, so the missing 21st line is what ends this run. The
    // notice is already empty by then.
    tree.writeFile("BBS/TRIBBS.SYS", dropFile("10", 20));
    tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
}

// 40000 is above 32767, so the level cannot become a 16-bit value. The notice file exists and is
// empty because it is opened before the level is converted.
TEST_F(DropFileRun, LevelBeyond16BitsTakesTheDropFileTrap) {
    tree.writeFile("BBS/TRIBBS.SYS", dropFile("40000"));
    tree.makeDirectory("BBS/display");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + dropFileTrapLines);
    EXPECT_EQ(tree.readFile("BBS/display/1.BBS"), "");
}

// The drop file is complete and its level matches, which leaves the absent directory as the cause.
// The run must not create it.
TEST_F(DropFileRun, MissingDisplayDirectoryTakesTheDropFileTrap) {
    tree.writeFile("BBS/TRIBBS.SYS", dropFile("10"));
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + dropFileTrapLines);
    EXPECT_FALSE(tree.exists("BBS/display"));
}

}  // namespace
}  // namespace greldock::testing
