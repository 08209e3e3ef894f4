/*
 * Checks the bytes that writeNotice sends through a channel by comparing the file they end up in
 * with an expected block. One sample caller is the base, and each entry of a table changes some of
 * its fields and the matching lines of the sample block. The fixture opens the channel, writes the
 * block and closes the channel before it reads the file, because the block stays in the channel's
 * buffer until the close. A separate test pins down that order.
 */
#include "output/notice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/sample_bbs.h"
#include "support/scratch_channels.h"

namespace greldock {
namespace {

// The sample board's caller (support/sample_bbs.h) as the drop file gives it.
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

// The sample board's notice block with some of its lines changed.
std::string sampleBlockWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string block = testing::sampleNoticeBlock();
    for (const auto& [line, changed] : changes) {
        // With a CR LF on both sides only a whole line matches, not a part of a longer one. A line
        // at the very start of the block, with no CR LF before it, is not found this way.
        std::size_t at = block.find("\r\n" + line + "\r\n");
        if (at == std::string::npos) {
            ADD_FAILURE() << "the sample block has no line " << line;
            continue;
        }
        // Moves past the two bytes of the leading CR LF, so both line ends stay and only the text
        // between them changes.
        block.replace(at + 2, line.size(), changed);
    }
    return block;
}

// A change to the sample caller and the block it gives.
struct NoticeCase {
    std::string name;
    // Applied to a fresh sample caller for each case, so no case sees the change of another.
    std::function<void(CallerInfo&)> change;
    std::string block;
};

std::vector<NoticeCase> noticeCases() {
    return {
        {"the sample caller", [](CallerInfo&) {}, testing::sampleNoticeBlock()},
        {"empty texts leave their labels alone",
         [](CallerInfo& caller) {
             caller.userNumber = caller.userName = caller.alias = caller.birthdate = "";
             caller.city = caller.state = caller.phone = "";
             caller.ansi = caller.ripscrip = caller.errorCorrecting = caller.rtsUsed = "";
         },
         sampleBlockWith(
             {{"@X0BUser #: 57", "@X0BUser #: "},
              {"@X0BUser name: SAMPLE CALLER", "@X0BUser name: "},
              {"@X0BAlias: NIGHT OWL", "@X0BAlias: "},
              {"@X0BBirthdate: 01/02/70", "@X0BBirthdate: "},
              {"@X0BCity & State: SPRINGFIELD, IL", "@X0BCity & State: , "},
              {"@X0BPhone: 555-555-0100", "@X0BPhone: "},
              {"@X0BANSI? Y", "@X0BANSI? "},
              {"@X0BRipscrip? N", "@X0BRipscrip? "},
              {"@X0BError correcting connection? Y", "@X0BError correcting connection? "},
              {"@X0BRTS used? Y", "@X0BRTS used? "}})},
        {"numbers take their sign position behind the label",
         [](CallerInfo& caller) {
             // The minus takes the place of the blank before a positive number: "Level:  10 " has
             // two spaces after the colon, "Level: -5 " has one.
             caller.securityLevel = -5;
             caller.node = 1.5F;
             caller.baud = 115200;
         },
         sampleBlockWith({{"@X0BSecurity Level:  10 ", "@X0BSecurity Level: -5 "},
                          {"@X0BNode:  1 ", "@X0BNode:  1.5 "},
                          {"@X0BBaud:  14400 ", "@X0BBaud:  115200 "}})},
        {"a negative float keeps its sign", [](CallerInfo& caller) { caller.node = -1.5F; },
         sampleBlockWith({{"@X0BNode:  1 ", "@X0BNode: -1.5 "}})},
        {"a baud over seven digits is written in E notation",
         [](CallerInfo& caller) { caller.baud = 12345678; },
         sampleBlockWith({{"@X0BBaud:  14400 ", "@X0BBaud:  1.234568E+07 "}})},
    };
}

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

TEST_F(WriteNotice, WritesTheCallersBlockByteForByte) {
    for (const NoticeCase& item : noticeCases()) {
        SCOPED_TRACE(item.name);
        CallerInfo caller = sampleCaller();
        item.change(caller);
        EXPECT_EQ(blockOf(caller), item.block);
    }
    // The cases compare with the sample block itself, so its length is pinned here apart from
    // them.
    EXPECT_EQ(testing::sampleNoticeBlock().size(), 399U);
}

TEST_F(WriteNotice, LeavesTheBlockInTheBufferUntilTheChannelCloses) {
    tree.writeFile("NOTICE.BBS", "an older notice");
    channels.openChannel("\\notice.bbs", 3, OpenMode::Output);
    writeNotice(channels, 3, sampleCaller());
    // Neither the open for output nor the write has touched the old file yet; an open that cut it
    // at once would leave it empty here.
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), "an older notice");
    channels.closeChannel(3);
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), testing::sampleNoticeBlock());
}

}  // namespace
}  // namespace greldock
