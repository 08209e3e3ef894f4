// Drop files that cannot be converted, and how much of a file a read takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "door_helpers.h"
#include "support/door_forms.h"
#include "support/refused_drop_files.h"

namespace greldock::testing {
namespace {

std::vector<DropFileRefusal> refusedContents() {
    std::vector<DropFileRefusal> contents;
    for (const DropFileRefusal& refusal : dropFileRefusals()) {
        if (refusal.kind == DropFileRefusal::Kind::Bytes)
            contents.push_back(refusal);
    }
    return contents;
}

class Refusals : public ::testing::TestWithParam<DropFileRefusal> {};

TEST_P(Refusals, NameTheLineAndTheReason) {
    const DropFileRefusal& refusal = GetParam();
    DropFileReading reading = readDropFile(refusal.bytes, refusal.path, std::nullopt);
    ASSERT_FALSE(reading.converted);
    ASSERT_TRUE(reading.refusal);
    EXPECT_EQ(reading.refusal->line, refusal.line);
    EXPECT_NE(reading.refusal->reason.find(refusal.reasonPart), std::string::npos)
        << reading.refusal->reason;
}

INSTANTIATE_TEST_SUITE_P(BadDropFiles, Refusals, ::testing::ValuesIn(refusedContents()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

TEST(UserNumbers, ThatMakeADisplayFileNameAreTaken) {
    for (const char* number : {"1", "007", "12345678", "A1"}) {
        DropFileReading reading =
            readDropFile(tribbsWithUserNumber(number), "tribbs.sys", std::nullopt);
        ASSERT_TRUE(reading.converted) << number;
        EXPECT_EQ(reading.converted->values[0].text, number);
    }
}

// A chosen form reads a file named like a DORINFOx.DEF.
TEST(Dorinfo, NameGivesWayToAChosenForm) {
    DropFileReading reading =
        readDropFile(door32With(1, "0"), "DORINFO1.DEF", DropFormat::Door32Sys);
    EXPECT_TRUE(reading.converted);
}

// Bytes behind the lines a form needs are never looked at, binary or not.
TEST(DropFileLength, BytesBehindTheNeededLinesAreNotRead) {
    DropFileReading reading = readDropFile(door32With(1, "0") + std::string("\0\0\x01garbage", 10),
                                           "door32.sys", std::nullopt);
    EXPECT_TRUE(reading.converted);
}

// A 100 MiB file handed over in blocks: the reader stops wanting bytes once
// it has its lines, and a line without an end is refused within the bound.
TEST(DropFileLength, AHugeFileIsReadOnlyAsFarAsNeeded) {
    constexpr std::size_t fileSize = std::size_t{100} << 20;
    constexpr std::size_t blockSize = 64 << 10;
    struct {
        const char* label;
        const char* fileName;
        std::string head;
        bool converts;
    } cases[] = {
        {"lines behind the form", "door32.sys", door32With(1, "0"), true},
        {"one endless line", "door.sys", "COM1:\r\n", false},
    };
    for (const auto& huge : cases) {
        DropFileReader reader(huge.fileName, std::nullopt);
        std::size_t handedOver = 0;
        std::string block(blockSize, 'x');
        block.replace(0, huge.head.size(), huge.head);
        while (handedOver < fileSize && reader.wantsMore()) {
            reader.add(block);
            handedOver += block.size();
            block.assign(blockSize, 'x');
        }
        EXPECT_LE(handedOver, maxDropFileBytes + blockSize) << huge.label;
        DropFileReading reading = reader.finish();
        EXPECT_EQ(reading.converted.has_value(), huge.converts) << huge.label;
    }
}

// A line is taken whole however the blocks cut it, up to the longest text
// value and not a byte beyond.
TEST(DropFileLength, TheLongestLineIsTakenWholeAcrossBlocks) {
    for (std::size_t length : {std::size_t{32767}, std::size_t{32768}}) {
        std::string bytes = door32With(6, std::string(length, 'a'));
        DropFileReader reader("door32.sys", std::nullopt);
        for (std::size_t at = 0; at < bytes.size() && reader.wantsMore(); at += 1000)
            reader.add(std::string_view(bytes).substr(at, 1000));
        DropFileReading reading = reader.finish();
        if (length == 32767) {
            ASSERT_TRUE(reading.converted);
            const auto& texts = reading.converted->sourceTexts;
            EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(length, 'a')), texts.end());
        } else {
            ASSERT_TRUE(reading.refusal);
            EXPECT_EQ(reading.refusal->line, 6U);
        }
    }
}

// A DOOR.SYS reads 38 lines at most, a 52-line one included.
TEST(DropFileLength, TheBoundCoversTheLongestForm) {
    EXPECT_EQ(maxDropFileBytes, 38U * (32767U + 2U));
}

struct LevelCase {
    const char* text;
    std::int16_t level;
    bool warned;
};

// DOOR.SYS and DOOR32.SYS writers put levels greldock's 16-bit field cannot
// hold: each becomes the nearest level, with a warning.
const LevelCase levelCases[] = {
    {"10", 10, false},        {" 255 ", 255, false}, {"-32768", -32768, false},
    {"32767", 32767, false},  {"12.5", 12, false},   {"32768", 32767, true},
    {"-40000", -32768, true}, {"1e9", 32767, true},  {"1e400", 32767, true},
    {"-1e400", -32768, true}, {"1.5%", 2, true},
};

TEST(SecurityLevels, BecomeTheNearestSixteenBitLevel) {
    for (const LevelCase& level : levelCases) {
        DropFileReading reading =
            readDropFile(door32With(8, level.text), "door32.sys", std::nullopt);
        ASSERT_TRUE(reading.converted) << level.text;
        EXPECT_EQ(reading.converted->values[3].level, level.level) << level.text;
        EXPECT_EQ(warnedPositions(reading.converted->warnings),
                  level.warned ? std::vector<int>{4} : std::vector<int>{})
            << level.text;
        WrittenClassicForm written = writeClassicForm(reading.converted->values);
        EXPECT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt);
    }
}

// A caller's name that holds line ends (from a BBS that lets them through)
// shifts every DOOR.SYS line behind it; 16 of them put "10" on the level's
// line and "LOGON" on the record number's, which would make the run write the
// template over the BBS's own LOGON.BBS. The shape the door relies on stops it.
TEST(DropFileShape, LinesShiftedByACallersNameAreRefused) {
    std::vector<std::string> pieces(16, "x");
    pieces[4] = "10";      // line 15, the level
    pieces[15] = "LOGON";  // line 26, the record number
    std::string name = "John Smith";
    for (const std::string& piece : pieces) name += "\n" + piece;
    std::vector<std::string> lines = door52Lines;
    lines[9] = name;
    DropFileReading reading = readDropFile(crlfJoined(lines), "door.sys", std::nullopt);
    ASSERT_FALSE(reading.converted);
    ASSERT_TRUE(reading.refusal);
    EXPECT_EQ(reading.refusal->line, 26U);
    EXPECT_NE(reading.refusal->reason.find("\"LOGON\" is not a plain number"), std::string::npos)
        << reading.refusal->reason;
}

TEST(DropFileShape, LevelsAndRecordNumbersOfAnotherShapeAreRefusedAtTheirLine) {
    struct {
        const char* label;
        std::string bytes;
        const char* fileName;
        std::size_t line;
    } cases[] = {
        {"door32 level and a word", door32With(8, "10 SYSOP"), "door32.sys", 8},
        {"door32 record number signed", door32With(5, "-5"), "door32.sys", 5},
        {"door32 record number with a point", door32With(5, "5.0"), "door32.sys", 5},
        {"door.sys level a name", crlfJoined([] {
             std::vector<std::string> lines = door52Lines;
             lines[14] = "John Smith";
             return lines;
         }()),
         "door.sys", 15},
    };
    for (const auto& bad : cases) {
        DropFileReading reading = readDropFile(bad.bytes, bad.fileName, std::nullopt);
        ASSERT_FALSE(reading.converted) << bad.label;
        ASSERT_TRUE(reading.refusal) << bad.label;
        EXPECT_EQ(reading.refusal->line, bad.line) << bad.label << ": " << reading.refusal->reason;
    }
    // TRIBBS.SYS is greldock's own form: it is read as greldock reads it.
    EXPECT_TRUE(readDropFile(tribbsWithUserNumber("LOGON"), "tribbs.sys", std::nullopt).converted);
}

// A number field greldock's reader would refuse becomes the nearest it reads.
TEST(NumberFields, BeyondTheirRangeBecomeTheNearest) {
    DropFileReading reading = readDropFile(door32With(3, "1e400"), "door32.sys", std::nullopt);
    ASSERT_TRUE(reading.converted);
    EXPECT_EQ(reading.converted->values[13].number, std::numeric_limits<float>::max());
    EXPECT_EQ(warnedPositions(reading.converted->warnings), (std::vector<int>{14, 15}));

    DropFileReading word = readDropFile(door32With(3, "N/A"), "door32.sys", std::nullopt);
    ASSERT_TRUE(word.converted);
    EXPECT_EQ(word.converted->values[13].number, 0);  // as greldock reads a word
    EXPECT_TRUE(word.converted->warnings.empty());
}

}  // namespace
}  // namespace greldock::testing
