/*
 * Checks the text numbers take on output: a sign position (blank or minus), the digits and one
 * blank behind. Fixed tables pin chosen floats, the NaN texts and the 16-bit range edges. A random
 * run then compares formatFloat32 with a reference that expectedFor works out separately from the
 * exact decimal expansion, with checkText taking each text apart. The last tests send numbers
 * through an open channel and look at the file's bytes and the channel failures.
 */
#include "textio/number_output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "failure/failure.h"
#include "support/scratch_channels.h"

namespace greldock {
namespace {

struct FloatCase {
    float value;
    std::string text;
};

class FormatFloat32 : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloat32, GivesItsText) {
    EXPECT_EQ(formatFloat32(GetParam().value), GetParam().text) << GetParam().value;
}

// Plain notation holds while the rounded value needs at most seven digits in front of the point
// and seven places behind it: 1E-7 is written .0000001, but 1.5E-7 would need eight places and
// takes an exponent. Rounding is half up: 612537.25 lies exactly between two seven-digit values
// and gives 612537.3. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatFloat32,
    ::testing::Values(
        FloatCase{9600.0F, " 9600 "}, FloatCase{2.5F, " 2.5 "}, FloatCase{0.5F, " .5 "},
        FloatCase{-2.25F, "-2.25 "}, FloatCase{1234567.0F, " 1234567 "},
        FloatCase{12345678.0F, " 1.234568E+07 "}, FloatCase{1E7F, " 1E+07 "},
        FloatCase{1E-7F, " .0000001 "}, FloatCase{1.5E-7F, " 1.5E-07 "},
        FloatCase{0.0001234567F, " 1.234567E-04 "}, FloatCase{16777215.0F, " 1.677722E+07 "},
        FloatCase{99999992.0F, " 9.999999E+07 "},
        FloatCase{std::numeric_limits<float>::max(), " 3.402823E+38 "}, FloatCase{-0.0F, " 0 "},
        FloatCase{0.0F, " 0 "}, FloatCase{-std::numeric_limits<float>::infinity(), "-1.#INF "},
        FloatCase{std::numeric_limits<float>::infinity(), " 1.#INF "}, FloatCase{1.0F, " 1 "},
        FloatCase{28800.0F, " 28800 "}, FloatCase{0.1F, " .1 "}, FloatCase{2400.0F, " 2400 "},
        FloatCase{115200.0F, " 115200 "}, FloatCase{9999999.0F, " 9999999 "},
        FloatCase{1.5F, " 1.5 "}, FloatCase{-1E-8F, "-1E-08 "},
        // 8 significant digits or more round in the seventh.
        FloatCase{1.2345675F, " 1.234568 "}, FloatCase{612537.25F, " 612537.3 "},
        FloatCase{0.12345674F, " .1234567 "},
        // The carry out of seven nines makes the value one power higher.
        FloatCase{std::bit_cast<float>(0x1C971DA0U), " 1E-21 "},
        // Whole values up to the last one below 10^16 are written from their
        // digits; the first one past it as any other value.
        FloatCase{16777216.0F, " 1.677722E+07 "}, FloatCase{1E15F, " 1E+15 "},
        FloatCase{9999999198822400.0F, " 9.999999E+15 "}, FloatCase{1E16F, " 1E+16 "},
        // The smallest values need a two-digit exponent only.
        FloatCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "}));

// Bit patterns are spelled out because the text depends on them: 0xFFC00000 alone among these
// gives IND, and one more payload bit makes it QNAN. The SNAN pattern has the top mantissa bit,
// the quiet bit, clear.
TEST(FormatFloat32Test, NotANumberTakesOneOfItsTexts) {
    EXPECT_EQ(formatFloat32(std::bit_cast<float>(std::uint32_t{0xFFC00000})), "-1.#IND ");
    EXPECT_EQ(formatFloat32(std::bit_cast<float>(std::uint32_t{0x7FC00000})), " 1.#QNAN ");
    EXPECT_EQ(formatFloat32(std::bit_cast<float>(std::uint32_t{0x7F800001})), " 1.#SNAN ");
    EXPECT_EQ(formatFloat32(std::bit_cast<float>(std::uint32_t{0xFFC00001})), "-1.#QNAN ");
}

// What a float's text must say, worked out from the exact decimal expansion of
// its value (every float has one of at most 112 significant digits), rounded
// half up to seven digits.
struct Expected {
    double value;
    // True when the text must carry no exponent.
    bool fixed;
};

// The magnitude must be finite and above zero: an infinity prints without an 'e' to find, and a
// zero would lose its only digits when trailing zeros are stripped.
Expected expectedFor(float magnitude) {
    char exact[160];
    std::snprintf(exact, sizeof exact, "%.111e", static_cast<double>(magnitude));
    // Drops the point, leaving 112 digits with the first seven in front. As the expansion is
    // exact, the eighth digit alone decides a half-up rounding.
    std::string all = std::string(1, exact[0]) + std::string(exact + 2, 111);
    int power = std::atoi(std::strchr(exact, 'e') + 1);
    // Seven digits as a number, plus one when the rest is half a unit or more.
    long long seven = std::stoll(all.substr(0, 7)) + (all[7] >= '5' ? 1 : 0);
    // Seven nines rounded up have become eight digits; 9.9999996 turns into 1000000 with the power
    // raised from 0 to 1.
    if (seven == 10000000) {
        seven = 1000000;
        ++power;
    }
    std::string digits = std::to_string(seven);
    digits.erase(digits.find_last_not_of('0') + 1);
    int n = static_cast<int>(digits.size());
    // The power of ten of the last digit kept. For 2.5 the digits are "25" and the power is 0, so
    // this is -1 and the value is read back from "25E-1".
    int lastPower = power - n + 1;
    std::string decimal = digits + "E" + std::to_string(lastPower);
    // Both limits look at the stripped digits: 1.5E-7 has "15" and a last power of -8, so it is
    // not fixed, while 1E-7 has -7 and is.
    return {std::strtod(decimal.c_str(), nullptr), lastPower >= -7 && lastPower + n <= 7};
}

void checkText(float value) {
    std::string text = formatFloat32(value);
    SCOPED_TRACE(text);
    // Guards the cut below, which takes one character off each end and needs something left
    // between them.
    ASSERT_GE(text.size(), 3U);
    EXPECT_EQ(text.front(), value < 0 ? '-' : ' ');
    EXPECT_EQ(text.back(), ' ');
    std::string body = text.substr(1, text.size() - 2);
    Expected expected = expectedFor(std::fabs(value));
    // Exact equality is right here, since both sides are the same decimal value converted to
    // double.
    EXPECT_EQ(std::strtod(body.c_str(), nullptr), expected.value);
    std::size_t e = body.find('E');
    EXPECT_EQ(e == std::string::npos, expected.fixed);
    if (e == std::string::npos) {
        EXPECT_NE(body.front(), '0') << "no 0 stands in front of the point";
    } else {
        EXPECT_TRUE(body[e + 1] == '+' || body[e + 1] == '-');
        EXPECT_EQ(body.size() - e - 2, 2U) << "float exponents fit two digits";
    }
    EXPECT_NE(body.back(), '.');
}

TEST(FormatFloat32Test, AnyBitPatternReadsBackAsItsValueRoundedToSevenDigits) {
    std::mt19937 random(20240607);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    // Values from about 1E-9 to 1E9, where the two notations meet.
    std::uniform_int_distribution<std::uint32_t> middleExponent(97, 157);
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t bits = anyBits(random);
        // Keeps the sign and mantissa and replaces the exponent field. With the bias of 127,
        // fields 97 to 157 stand for 2^-30 to 2^30.
        if (i % 2 == 0)
            bits = (bits & 0x807FFFFF) | (middleExponent(random) << 23);
        float value = std::bit_cast<float>(bits);
        // expectedFor cannot take these; the fixed cases above cover zeros, infinities and NaNs.
        if (!std::isfinite(value) || value == 0.0F)
            continue;
        checkText(value);
        // Stops at the first bad value, so that one fault does not report thousands of times.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(FormatInt16Test, PutsTheSignPositionInFrontAndOneBlankBehind) {
    EXPECT_EQ(formatInt16(10), " 10 ");
    EXPECT_EQ(formatInt16(-5), "-5 ");
    EXPECT_EQ(formatInt16(0), " 0 ");
    EXPECT_EQ(formatInt16(7), " 7 ");
    EXPECT_EQ(formatInt16(32767), " 32767 ");
    EXPECT_EQ(formatInt16(-32768), "-32768 ");
}

class WriteNumbers : public testing::ScratchChannels {
  protected:
};

// Two blanks stand between -32768 and 1.5: the one behind the first number and the empty sign
// position of the second.
TEST_F(WriteNumbers, AppendTheirTextsSideBySideWithoutALineEnd) {
    channels.openChannel("\\out.txt", 3, OpenMode::Output);
    channels.writeText(3, "N:");
    writeInt16(channels, 3, -32768);
    writeFloat32(channels, 3, 1.5F);
    writeInt16(channels, 3, 0);
    channels.closeChannel(3);
    EXPECT_EQ(tree.readFile("OUT.TXT"), "N:-32768  1.5  0 ");
}

TEST_F(WriteNumbers, MakeTheChannelChecksOfWriteText) {
    tree.writeFile("IN.TXT", "x");
    channels.openChannel("\\in.txt", 2, OpenMode::Input);
    auto failure = [&](auto write) -> int {
        try {
            write();
        } catch (const Failure& raised) {
            return static_cast<int>(raised.number());
        }
        return 0;
    };
    // Channel 1 has not been opened here and fails with the same number as 0 and 256; channel 2 is
    // open, but for input, which gives 54 below.
    for (int number : {0, 1, 256}) {
        EXPECT_EQ(failure([&] { writeInt16(channels, number, 1); }), 52) << number;
        EXPECT_EQ(failure([&] { writeFloat32(channels, number, 1); }), 52) << number;
    }
    EXPECT_EQ(failure([&] { writeInt16(channels, 2, 1); }), 54);
    EXPECT_EQ(failure([&] { writeFloat32(channels, 2, 1); }), 54);
}

}  // namespace
}  // namespace greldock
