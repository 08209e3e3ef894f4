/*
 * Checks the exact bytes of the notice and of the caller's display file after complete runs of the
 * program. One test uses a copy of the example board, the others a small tree that runFor reuses
 * from call to call. Expected notices come from sampleBlock, with blockNaming exchanging the user
 * name, so they hold for level 10 and the sample's other fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/exits.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

const std::string banner = std::string(bannerTitle) + std::string(bannerCredit) + "\r\n" +
                           std::string(bannerRights) + "\r\n";

// The level, node and baud stand between two blanks, as in "Security Level:  10 ", while the user
// number is copied as text without them. These blanks are part of the compared bytes.
const std::string sampleBlock =
    "@X0B========================================\r\n\r\n"
    "@X0BThis user was not validated...\r\n\r\n\r\n"
    "@X0BUser #: 57\r\n@X0BUser name: SAMPLE CALLER\r\n@X0BAlias: NIGHT OWL\r\n"
    "@X0BBirthdate: 01/02/70\r\n@X0BSecurity Level:  10 \r\n\r\n"
    "@X0BCity & State: SPRINGFIELD, IL\r\n@X0BPhone: 555-555-0100\r\n\r\n"
    "@X0BANSI? Y\r\n@X0BRipscrip? N\r\n@X0BError correcting connection? Y\r\n"
    "@X0BRTS used? Y\r\n@X0BNode:  1 \r\n@X0BBaud:  14400 \r\n\r\n@PAUSE@\r\n";

std::string blockNaming(const std::string& userName) {
    // 13 is the length of "SAMPLE CALLER"; the first match is replaced, and the new name may have
    // a different length.
    std::string block = sampleBlock;
    return block.replace(block.find("SAMPLE CALLER"), 13, userName);
}

std::string dropFile(const std::string& userName, const std::string& level) {
    std::vector<std::string> fields = {
        "57",           userName,      "XXXXXXXX", level,      "N", "Y",         "45",
        "555-555-0100", "SPRINGFIELD", "IL",       "01/02/70", "1", "2",         "14400",
        "19200",        "Y",           "Y",        "N",        "N", "NIGHT OWL", "N"};
    std::string bytes;
    for (const std::string& field : fields) bytes += field + "\r\n";
    return bytes;
}

TEST(NoticeRun, TheExampleBoardGetsTheNoticeAndTheCallersDisplayFile) {
    TempTree tree;
    // Works on a copy, so the run writes into the temporary tree and the example in the source
    // directory stays as it is.
    std::filesystem::copy(std::string(GRELDOCK_SOURCE_DIR) + "/example", tree.root(),
                          std::filesystem::copy_options::recursive);
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner);
    EXPECT_EQ(tree.readFile("bbs/display/1.BBS"), sampleBlock);
    EXPECT_EQ(sampleBlock.size(), 399U);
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

    // Replaces the drop file but keeps the notice of the previous call, so successive calls in a
    // test show what one run leaves to the next.
    std::string runFor(const std::string& userName, const std::string& level) {
        tree.writeFile("BBS/TRIBBS.SYS", dropFile(userName, level));
        EXPECT_EQ(runProgram(tree.root()).exitStatus, 0);
        return tree.readFile("BBS/DISPLAY/1.BBS");
    }
};

// Level 20 in the middle run empties the file, and the third run must show the new caller alone,
// with nothing appended to older text.
TEST_F(NoticeFile, HoldsOnlyTheBlockOfTheLatestUnvalidatedCaller) {
    EXPECT_EQ(runFor("SAMPLE CALLER", "10"), sampleBlock);
    EXPECT_EQ(runFor("SAMPLE CALLER", "20"), "");
    EXPECT_EQ(runFor("OTHER CALLER", "10"), blockNaming("OTHER CALLER"));
}

TEST_F(NoticeFile, ABlockOverOneBufferIsStoredWhole) {
    // The 600-byte name replaces 13 bytes of the 399-byte sample, giving a notice of 986 bytes.
    std::string longName(600, 'N');
    EXPECT_EQ(runFor(longName, "10"), blockNaming(longName));
}

}  // namespace
}  // namespace greldock::testing
