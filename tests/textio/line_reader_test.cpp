/*
 * Exercises LineReader on real scratch files: each test writes raw bytes, opens them on a channel
 * and compares the lines or the failure number that comes back. The fixture's openFile and linesOf
 * work on channel 4, and the reader shares the fixture's channel table, so a file must be opened
 * before the reader is asked about it. The table of byte strings settles what ends a line; the
 * single tests cover block boundaries, the length limit, the end of the file and channel checks.
 */
#include "textio/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure.h"
#include "support/scratch_channels.h"

namespace greldock {
namespace {

using Lines = std::vector<std::string>;

class LineReaderTest : public testing::ScratchChannels {
  protected:
    LineReader reader{channels};

    void openFile(const std::string& bytes, int channel = 4) {
        tree.writeFile("T.TXT", bytes);
        channels.openChannel("\\t.txt", channel, OpenMode::Input);
    }

    // Every line the file holds, read the way the template copy reads them.
    Lines linesOf(const std::string& bytes) {
        openFile(bytes);
        Lines lines;
        while (!reader.endOfFile(4)) lines.push_back(reader.readLine(4));
        return lines;
    }

    // Gives 0 when nothing is thrown, so a failure that does not come shows up as a mismatch with
    // the expected number.
    template <typename Operation>
    int failureOf(Operation operation) {
        try {
            operation();
        } catch (const Failure& failure) {
            return static_cast<int>(failure.number());
        }
        return 0;
    }
};

struct LinesCase {
    std::string bytes;
    Lines lines;
};

class ReadLines : public LineReaderTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ReadLines, GivesTheLinesUntilTheEndOfFile) {
    EXPECT_EQ(linesOf(GetParam().bytes), GetParam().lines);
    // The end must still be reported after the loop has already seen it once.
    EXPECT_TRUE(reader.endOfFile(4));
}

const std::string cr = "\r";
const std::string lf = "\n";
// Built by count, because a string made from the literal "\0" would stop at the NUL and be empty.
const std::string nul(1, '\0');
// Kept apart and joined with +, since a hex escape takes in every hex digit behind it: "\x1AB"
// would be one escape, not Ctrl-Z and B.
const std::string ctrlZ = "\x1A";

// A CR ends a line and takes one LF behind it along, so "A\r\r\n" holds "A" and an empty line. An
// LF without a CR before it is data. Ctrl-Z ends the file even in the middle of a line. An empty
// file has no line, while a bare CR LF has one empty line.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReadLines,
    ::testing::Values(LinesCase{"A\r\nB\r\n", {"A", "B"}}, LinesCase{"A\r\nB", {"A", "B"}},
                      LinesCase{"A\rB\r", {"A", "B"}}, LinesCase{"A\r\r\nB\r\n", {"A", "", "B"}},
                      LinesCase{"\r\n", {""}}, LinesCase{"", {}}, LinesCase{ctrlZ + "A\r\n", {}},
                      LinesCase{"A\nB\n", {"A\nB\n"}}, LinesCase{"A\n\rB\r\n", {"A\n\rB"}},
                      LinesCase{"A\n\n\rB\rC", {"A\n\n\rB", "C"}},
                      // Only one CR behind an LF is data; the next one ends the line.
                      LinesCase{"A\n\r\rB", {"A\n\r", "B"}},
                      LinesCase{"A\r\n\nB\r\n", {"A", "\nB"}},
                      LinesCase{"A" + nul + "B\r\n", {"AB"}}, LinesCase{nul + "\r\n", {""}},
                      LinesCase{"A\r\n" + ctrlZ + "B\r\n", {"A"}},
                      LinesCase{"AB" + ctrlZ + "D", {"AB"}}, LinesCase{"A\r" + ctrlZ + "B", {"A"}},
                      LinesCase{" a, \"b\"\t \r\n", {" a, \"b\"\t "}},
                      LinesCase{"\x80\xFF\r\n", {"\x80\xFF"}}));

// The 511 bytes and the CR fill 512, so the LF is the first byte of the next block. Were it left
// there, the second line would read "\nB".
TEST_F(LineReaderTest, ConsumesTheLineFeedBehindACarriageReturnAcrossABlockBoundary) {
    std::string first(511, 'x');
    EXPECT_EQ(linesOf(first + "\r\nB\r\n"), (Lines{first, "B"}));
}

TEST_F(LineReaderTest, StepsBackTheByteBehindALoneCarriageReturnAcrossABlockBoundary) {
    std::string first(511, 'x');
    EXPECT_EQ(linesOf(first + "\rB"), (Lines{first, "B"}));
}

TEST_F(LineReaderTest, ReturnsLongLinesWholeUpToTheirLimit) {
    std::string longest(maxLineLength, 'y');
    EXPECT_EQ(linesOf(std::string(300, 'x') + "\r\n" + longest + "\r\n"),
              (Lines{std::string(300, 'x'), longest}));
}

// The file holds two bytes more than the limit, but only the bytes that are kept count.
TEST_F(LineReaderTest, DroppedNulBytesDoNotCountTowardsTheLimit) {
    std::string longest(maxLineLength, 'y');
    EXPECT_EQ(linesOf(nul + longest + nul), (Lines{longest}));
}

TEST_F(LineReaderTest, ALineOverTheLimitIsAnIllegalFunctionCall) {
    openFile("A\r\n" + std::string(maxLineLength + 1, 'y'));
    EXPECT_EQ(reader.readLine(4), "A");
    EXPECT_EQ(failureOf([&] { reader.readLine(4); }), 5);
}

TEST_F(LineReaderTest, EndOfFileConsumesNothing) {
    openFile("AB\r\n");
    EXPECT_FALSE(reader.endOfFile(4));
    EXPECT_FALSE(reader.endOfFile(4));
    EXPECT_EQ(reader.readLine(4), "AB");
    EXPECT_TRUE(reader.endOfFile(4));
    EXPECT_TRUE(reader.endOfFile(4));
}

// An unended last line is still returned; after it, repeated reads keep failing the same way.
TEST_F(LineReaderTest, ReadingPastTheEndIsInputPastEndOfFile) {
    openFile("A");
    EXPECT_EQ(reader.readLine(4), "A");
    EXPECT_EQ(failureOf([&] { reader.readLine(4); }), 62);
    EXPECT_EQ(failureOf([&] { reader.readLine(4); }), 62);
}

TEST_F(LineReaderTest, AFileThatBeginsWithCtrlZHasNoLineToRead) {
    openFile(ctrlZ + "A\r\n");
    EXPECT_EQ(failureOf([&] { reader.readLine(4); }), 62);
}

TEST_F(LineReaderTest, ChecksTheChannel) {
    openFile("A\r\n", 4);
    channels.openChannel("\\out.txt", 5, OpenMode::Output);
    for (int number : {0, 3, 256}) {
        EXPECT_EQ(failureOf([&] { reader.endOfFile(number); }), 52) << number;
        EXPECT_EQ(failureOf([&] { reader.readLine(number); }), 52) << number;
    }
    // On an output channel the two calls differ: the end-of-file question is a matter of mode
    // (54), the read counts as past the end (62).
    EXPECT_EQ(failureOf([&] { reader.endOfFile(5); }), 54);
    EXPECT_EQ(failureOf([&] { reader.readLine(5); }), 62);
}

}  // namespace
}  // namespace greldock
