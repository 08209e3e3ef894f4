#include "output/notice.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_channels.h"

namespace greldock {
namespace {

CallerInfo sampleCaller() {
    CallerInfo caller;
    caller.userNumber = "57";
    caller.userName = "SAMPLE CALLER";
    caller.alias = "NIGHT OWL";
    caller.birthdate = "01/02/70";
    caller.securityLevel = 10;
    caller.city = "SPRINGFIELD";
    caller.state = "IL";
    caller.phone = "555-555-0100";
    caller.ansi = "Y";
    caller.ripscrip = "N";
    caller.errorCorrecting = "Y";
    caller.rtsUsed = "Y";
    caller.node = 1;
    caller.baud = 14400;
    // Drop-file values the notice leaves out.
    caller.ignoredText3 = "SECRET";
    caller.ignoredNumber7 = 45;
    caller.ignoredText19 = "UNUSED";
    return caller;
}

const std::string sampleBlock =
    "@X0B========================================\r\n"
    "\r\n"
    "@X0BThis user was not validated...\r\n"
    "\r\n"
    "\r\n"
    "@X0BUser #: 57\r\n"
    "@X0BUser name: SAMPLE CALLER\r\n"
    "@X0BAlias: NIGHT OWL\r\n"
    "@X0BBirthdate: 01/02/70\r\n"
    "@X0BSecurity Level:  10 \r\n"
    "\r\n"
    "@X0BCity & State: SPRINGFIELD, IL\r\n"
    "@X0BPhone: 555-555-0100\r\n"
    "\r\n"
    "@X0BANSI? Y\r\n"
    "@X0BRipscrip? N\r\n"
    "@X0BError correcting connection? Y\r\n"
    "@X0BRTS used? Y\r\n"
    "@X0BNode:  1 \r\n"
    "@X0BBaud:  14400 \r\n"
    "\r\n"
    "@PAUSE@\r\n";

class WriteNotice : public testing::ScratchChannels {
  protected:

    // The bytes the block of this caller stores in the notice file.
    std::string blockOf(const CallerInfo& caller) {
        channels.openChannel("\\notice.bbs", 3, OpenMode::Output);
        writeNotice(channels, 3, caller);
        channels.closeChannel(3);
        return tree.readFile("NOTICE.BBS");
    }
};

TEST_F(WriteNotice, WritesTheSampleCallersBlockByteForByte) {
    std::string block = blockOf(sampleCaller());
    EXPECT_EQ(block, sampleBlock);
    EXPECT_EQ(block.size(), 399U);
}

TEST_F(WriteNotice, EmptyTextsLeaveTheirLabelsAlone) {
    CallerInfo caller = sampleCaller();
    caller.userNumber = caller.userName = caller.alias = caller.birthdate = "";
    caller.city = caller.state = caller.phone = "";
    caller.ansi = caller.ripscrip = caller.errorCorrecting = caller.rtsUsed = "";
    std::string block = blockOf(caller);
    EXPECT_NE(
        block.find("\r\n@X0BUser #: \r\n@X0BUser name: \r\n@X0BAlias: \r\n@X0BBirthdate: \r\n"),
        std::string::npos);
    EXPECT_NE(block.find("\r\n@X0BCity & State: , \r\n@X0BPhone: \r\n"), std::string::npos);
    EXPECT_NE(block.find("\r\n@X0BANSI? \r\n@X0BRipscrip? \r\n@X0BError correcting connection? "
                         "\r\n@X0BRTS used? \r\n"),
              std::string::npos);
    // The fixed part of the block plus the three numbers.
    EXPECT_EQ(block.size(), 324U + 4 + 3 + 7);
}

TEST_F(WriteNotice, NumbersTakeTheirSignPositionBehindTheLabel) {
    CallerInfo caller = sampleCaller();
    caller.securityLevel = -5;
    caller.node = 1.5F;
    caller.baud = 115200;
    std::string block = blockOf(caller);
    EXPECT_NE(block.find("\r\n@X0BSecurity Level: -5 \r\n"), std::string::npos);
    EXPECT_NE(block.find("\r\n@X0BNode:  1.5 \r\n@X0BBaud:  115200 \r\n"), std::string::npos);
}

TEST_F(WriteNotice, ABaudOverSevenDigitsIsWrittenInENotation) {
    CallerInfo caller = sampleCaller();
    caller.baud = 12345678;
    EXPECT_NE(blockOf(caller).find("\r\n@X0BBaud:  1.234568E+07 \r\n"), std::string::npos);
}

TEST_F(WriteNotice, LeavesTheBlockInTheBufferUntilTheChannelCloses) {
    tree.writeFile("NOTICE.BBS", "an older notice");
    channels.openChannel("\\notice.bbs", 3, OpenMode::Output);
    writeNotice(channels, 3, sampleCaller());
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), "an older notice");
    channels.closeChannel(3);
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), sampleBlock);
}

}  // namespace
}  // namespace greldock
