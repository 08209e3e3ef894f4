// Drop files that cannot be converted, and how much of a file a read takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_helpers.h"

namespace greldock::testing {
namespace {

// A DOOR32.SYS with one line changed.
std::string door32With(std::size_t line, const std::string& value) {
    std::vector<std::string> lines{"0",   "0",  "2400", "Example BBS", "1", "Pat",
                                   "Pat", "10", "60",   "1",           "1"};
    lines[line - 1] = value;
    return crlf(lines);
}

std::string tribbsWithUserNumber(const std::string& number) {
    std::vector<std::string> lines(20, "x");
    lines[0] = number;
    lines[3] = "10";
    return crlf(lines);
}

struct RefusalCase {
    const char* label;
    std::string bytes;
    const char* fileName;
    std::size_t line;        // the line the refusal names; 0 for the whole file
    const char* reasonPart;  // words the reason holds
};

const RefusalCase refusalCases[] = {
    {"empty", "", "door.sys", 0, "is empty"},
    {"only_an_end_of_file_mark", "\x1a", "door32.sys", 0, "is empty"},
    {"nul_bytes", std::string("COM1:\r\n2400\r\n\0\0\0\0", 17), "door.sys", 3,
     "binary data (byte 0)"},
    {"escape_byte", door32With(6, "Pat\x1b[2J"), "door32.sys", 6, "binary data (byte 27)"},
    {"far_too_few_lines_door_sys", crlf({"COM1:", "2400", "8", "1"}), "door.sys", 5,
     "ends after 4 lines, and a DOOR.SYS (31-line form) has at least 26"},
    {"far_too_few_lines_tribbs_sys", crlf(std::vector<std::string>(18, "1")), "tribbs.sys", 19,
     "ends after 18 lines, and a TRIBBS.SYS has at least 19"},
    {"door32_sys_one_line_short", door32With(1, "0").substr(0, door32With(1, "0").rfind("1\r\n")),
     "door32.sys", 11, "at least 11"},
    {"user_number_climbs_out", tribbsWithUserNumber("..\\..\\x"), "tribbs.sys", 1,
     "does not make a DOS file name (..\\..\\x.BBS)"},
    {"user_number_nine_characters", tribbsWithUserNumber("123456789"), "tribbs.sys", 1,
     "does not make a DOS file name (123456789.BBS)"},
    {"user_number_with_a_slash", tribbsWithUserNumber("a/b"), "tribbs.sys", 1,
     "does not make a DOS file name"},
    {"user_number_with_a_dot", tribbsWithUserNumber("1.2"), "tribbs.sys", 1,
     "does not make a DOS file name"},
    {"user_number_empty", door32With(5, "  "), "door32.sys", 5, "user record number is empty"},
    {"dorinfo", crlf(std::vector<std::string>(13, "1")), "/bbs/node1/DORINFO1.DEF", 0,
     "choose DOOR32.SYS or DOOR.SYS"},
    {"dorinfo_lower_case", "", "dorinfo2.def", 0, "DORINFOx.DEF does not carry"},
    {"line_longer_than_a_text_value", door32With(6, std::string(32768, 'a')), "door32.sys", 6,
     "longer than 32767 bytes"},
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.label;
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheLineAndTheReason) {
    const RefusalCase& refusal = GetParam();
    DropFileReading reading = readDropFile(refusal.bytes, refusal.fileName, std::nullopt);
    ASSERT_FALSE(reading.converted);
    ASSERT_TRUE(reading.refusal);
    EXPECT_EQ(reading.refusal->line, refusal.line);
    EXPECT_NE(reading.refusal->reason.find(refusal.reasonPart), std::string::npos)
        << reading.refusal->reason;
}

INSTANTIATE_TEST_SUITE_P(BadDropFiles, Refusals, ::testing::ValuesIn(refusalCases),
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
// hold, or words: each becomes the nearest level, with a warning.
const LevelCase levelCases[] = {
    {"10", 10, false},        {" 255 ", 255, false}, {"-32768", -32768, false},
    {"32767", 32767, false},  {"12.5", 12, false},   {"32768", 32767, true},
    {"-40000", -32768, true}, {"1e9", 32767, true},  {"1e400", 32767, true},
    {"-1e400", -32768, true}, {"1.5%", 2, true},     {"", 0, true},
    {"Sysop", 0, true},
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
