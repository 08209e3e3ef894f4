/*
 * Checks that copyTemplate carries a template from one open channel to another with a CR LF after
 * each line, and that checkUserNumber refuses path separators. The fixture opens the template as
 * channel 4 and the display file as channel 5; a test copies, closes channel 5 and only then reads
 * the result, since the last bytes may still be buffered. A table of byte pairs covers the line
 * rules, and an observer of the host calls shows that reading and writing take turns.
 */
#include "output/template_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "support/scratch_channels.h"

namespace greldock {
namespace {

class CopyTemplateTest : public testing::ScratchChannels {
  protected:
    // The template has to be on disk before channel 4 opens it for input.
    void openBoth(const std::string& templateBytes) {
        tree.writeFile("T.TXT", templateBytes);
        channels.openChannel("\\t.txt", 4, OpenMode::Input);
        channels.openChannel("\\d.bbs", 5, OpenMode::Output);
    }
};

TEST_F(CopyTemplateTest, CopiesUntilTheEndOfFileAndLeavesBothChannelsOpen) {
    openBoth("A\r\nB");
    copyTemplate(channels, 4, 5);
    EXPECT_EQ(channels.openNumbers(), (std::vector<int>{4, 5}));
    EXPECT_TRUE(channels.find(4)->atEnd);
    channels.closeChannel(5);
    EXPECT_EQ(tree.readFile("D.BBS"), "A\r\nB\r\n");
}

// The display file receives each block while the template is still being read:
// the copy holds one line at a time, never the whole template.
TEST_F(CopyTemplateTest, StreamsTheTemplateBlockByBlock) {
    std::string templateBytes;
    // Each line is 98 letters and a CR LF, so 2000 lines make 200000 bytes, or about 391 blocks of
    // 512 bytes.
    for (int i = 0; i < 2000; ++i) templateBytes += std::string(98, char('a' + i % 26)) + "\r\n";
    openBoth(templateBytes);
    int reads = 0;
    int writes = 0;
    int mostReadsAhead = 0;
    files.observeCalls([&](HostCall kind, int, int) {
        if (kind == HostCall::Read)
            ++reads;
        // The write is counted before the lead is taken, so one read followed by one write gives
        // 0. A copy that read the whole template first would show a lead of hundreds at its first
        // write.
        if (kind == HostCall::Write)
            mostReadsAhead = std::max(mostReadsAhead, reads - ++writes);
    });
    copyTemplate(channels, 4, 5);
    channels.closeChannel(5);
    EXPECT_EQ(tree.readFile("D.BBS"), templateBytes);
    EXPECT_GT(writes, 300);
    EXPECT_LE(mostReadsAhead, 2);
}

struct CopyCase {
    std::string templateBytes;
    std::string displayBytes;
};

// CopyTemplateTest already brings in the gtest Test base, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class CopiesLines : public CopyTemplateTest, public ::testing::WithParamInterface<CopyCase> {};

// Lines already in CR LF go across whole; every other line end, a NUL and a
// byte 26 must still come out as the line rules give them, also where they
// meet the end of a 512-byte block.
TEST_P(CopiesLines, EachLineEndsInCrLf) {
    openBoth(GetParam().templateBytes);
    copyTemplate(channels, 4, 5);
    channels.closeChannel(5);
    EXPECT_EQ(tree.readFile("D.BBS"), GetParam().displayBytes);
}

// Made from a count and a character, because a NUL inside a plain literal would end the text
// there.
const std::string nul(1, '\0');
// The lengths place what follows around byte 512: after 510 letters a CR LF just fills the block,
// after 511 it is split between two blocks, and 500 letters with a CR LF leave ten bytes for the
// next line.
const std::string pad500(500, 'x');
const std::string pad509(509, 'x');
const std::string pad510(510, 'x');
const std::string pad511(511, 'x');

// A lone CR ends a line, but a CR right after an LF is text: in A LF CR CR B the first CR stays
// and the second becomes CR LF. A NUL is dropped, and byte 26 ends the template, so C after it is
// not copied.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CopiesLines,
    ::testing::Values(
        CopyCase{"A\r\nB\r\n", "A\r\nB\r\n"}, CopyCase{"A\rB\r\n", "A\r\nB\r\n"},
        CopyCase{"A\r\nB\rC\r\n", "A\r\nB\r\nC\r\n"}, CopyCase{"A\n\r\nB\r\n", "A\n\r\nB\r\n"},
        CopyCase{"A\n\r\rB\r\n", "A\n\r\r\nB\r\n"}, CopyCase{"A\r\n\r\nB", "A\r\n\r\nB\r\n"},
        CopyCase{"A\r\n\rB\r\n", "A\r\n\r\nB\r\n"}, CopyCase{"A\r\n\n\rB\r\n", "A\r\n\n\rB\r\n"},
        CopyCase{"A" + nul + "B\r\nC\r\n", "AB\r\nC\r\n"},
        CopyCase{"A\r\nB\x1A\r\nC\r\n", "A\r\nB\r\n"}, CopyCase{"A\r\nB\r", "A\r\nB\r\n"},
        CopyCase{pad510 + "\r\nB\r\n", pad510 + "\r\nB\r\n"},
        CopyCase{pad511 + "\r\nB\r\n", pad511 + "\r\nB\r\n"},
        CopyCase{pad511 + "\rB\r\n", pad511 + "\r\nB\r\n"},
        CopyCase{pad510 + "\n\r\rB\r\n", pad510 + "\n\r\r\nB\r\n"},
        CopyCase{pad509 + "\n\r\nB\r\n", pad509 + "\n\r\nB\r\n"},
        CopyCase{"A\r\n" + pad509 + "\r\n" + nul + "B\r\n", "A\r\n" + pad509 + "\r\nB\r\n"},
        // A line that the end of the first block cuts off, and how the next block ends it.
        CopyCase{pad500 + "\r\nabcdefghij\r\nB\r\n", pad500 + "\r\nabcdefghij\r\nB\r\n"},
        CopyCase{pad500 + "\r\nabcdefghij\rB\r\n", pad500 + "\r\nabcdefghij\r\nB\r\n"},
        CopyCase{pad500 + "\r\nabcdefghij", pad500 + "\r\nabcdefghij\r\n"},
        CopyCase{pad500 + "\r\nabcdefghijkl", pad500 + "\r\nabcdefghijkl\r\n"},
        CopyCase{pad500 + "\r\nabcdefghijk" + nul + "l\r\nB\r\n",
                 pad500 + "\r\nabcdefghijkl\r\nB\r\n"},
        CopyCase{pad500 + "\r\nabcdefghij\n\rX\r\n", pad500 + "\r\nabcdefghij\n\rX\r\n"},
        CopyCase{pad500 + "\r\nabcdefghij\x1A\r\n", pad500 + "\r\nabcdefghij\r\n"},
        CopyCase{std::string(1200, 'y') + "\r\nB", std::string(1200, 'y') + "\r\nB\r\n"}));

TEST_F(CopyTemplateTest, ALineTooLongLeavesTheLinesBeforeItInTheChannel) {
    openBoth("A\r\n" + std::string(40000, 'x'));
    try {
        copyTemplate(channels, 4, 5);
        FAIL() << "the long line was copied";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
    }
    channels.closeChannel(5);
    // None of the long line reaches the file, although the line before it does.
    EXPECT_EQ(tree.readFile("D.BBS"), "A\r\n");
}

TEST(CheckUserNumber, RefusesASeparatorAndNothingElse) {
    for (const char* bad : {"5\\7", "5/7", "\\", "..\\1"}) {
        try {
            checkUserNumber(bad);
            ADD_FAILURE() << bad;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), FailureNumber::BadFileName) << bad;
        }
    }
    // Empty text, letters and blanks pass, so a value that passes is not thereby a number.
    for (const char* fine : {"57", "", "ab", "5 7", "123456789", "5+7"}) {
        EXPECT_NO_THROW(checkUserNumber(fine)) << fine;
    }
}

}  // namespace
}  // namespace greldock
