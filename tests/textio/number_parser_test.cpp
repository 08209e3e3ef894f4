#include "textio/number_parser.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace greldock {
namespace {

// What a raw field should give: a value, or a failure number.
struct Expect {
    double value = 0;
    std::optional<FailureNumber> failure;
};

Expect gives(double value) {
    return {value, std::nullopt};
}
Expect failsWith(FailureNumber failure) {
    return {0, failure};
}

constexpr FailureNumber overflow = FailureNumber::Overflow;
constexpr FailureNumber typeMismatch = FailureNumber::TypeMismatch;

struct Case {
    std::string raw;
    Expect expect;
};

std::optional<int> numberOf(std::optional<FailureNumber> failure) {
    if (!failure)
        return std::nullopt;
    return static_cast<int>(*failure);
}

template <typename Value>
void check(const Case& item, const NumberConversion<Value>& got) {
    SCOPED_TRACE("raw field [" + item.raw + "]");
    EXPECT_EQ(numberOf(got.failure), numberOf(item.expect.failure));
    if (!item.expect.failure) {
        EXPECT_EQ(got.value, static_cast<Value>(item.expect.value));
    }
}

TEST(NumberParser, Int16Conversion) {
    const std::vector<Case> cases = {
        // Nothing taken gives 0 without a failure.
        {"", gives(0)},
        {"abc", gives(0)},
        {"-", gives(0)},
        {".", gives(0)},
        {"\"12\"", gives(0)},
        {"%", gives(0)},
        // The range edges, and rounding ties to the even neighbour.
        {"32767", gives(32767)},
        {"-32768", gives(-32768)},
        {"32768", failsWith(overflow)},
        {"-32769", failsWith(overflow)},
        {"32767.5", failsWith(overflow)},
        {"32767.4", gives(32767)},
        {"-32768.4", gives(-32768)},
        {"-32768.5", gives(-32768)},
        {"2.5", gives(2)},
        {"3.5", gives(4)},
        {"-2.5", gives(-2)},
        {"10.5", gives(10)},
        {"11.5", gives(12)},
        {"12.7", gives(13)},
        {".5", gives(0)},
        {"5.", gives(5)},
        // Magnitudes of 2^31 and more, and beyond the double range: Overflow.
        {"2147483648", failsWith(overflow)},
        {"-1E10", failsWith(overflow)},
        {"1E400", failsWith(overflow)},
        {"1E-400", gives(0)},
        {"0E999999", gives(0)},
        // Sign, exponent letters in either case, blanks, tabs, CR and LF inside.
        {"+7", gives(7)},
        {"1E3", gives(1000)},
        {"1d3", gives(1000)},
        {"1.5e+1", gives(15)},
        {"25E-1", gives(2)},
        {"12E", gives(12)},
        {"1\n2", gives(12)},
        {"1\t2", gives(12)},
        {"1\r2", gives(12)},
        {"- 5", gives(-5)},
        {"1 E 2", gives(100)},
        {"\t\n 42", gives(42)},
        // Bytes behind the number other than a suffix are ignored.
        {"12abc", gives(12)},
        {"1,5", gives(1)},
        // Type suffixes.
        {"12%", gives(12)},
        {"12%junk", gives(12)},
        {"1E2%", gives(100)},
        {"12.5%", failsWith(typeMismatch)},
        {"40000%", failsWith(typeMismatch)},
        {"12&", gives(12)},
        {"12.5&", failsWith(typeMismatch)},
        {"1.2345@", gives(1)},
        {"1.23450@", failsWith(typeMismatch)},
        {"1E0@", failsWith(typeMismatch)},
        {"922337203685477.5807@", failsWith(overflow)},
        {"922337203685477.5808@", failsWith(typeMismatch)},
        {"12!", gives(12)},
        {"12#", gives(12)},
        // Radix forms: four hex digits are a 16-bit pattern, more a 32-bit one.
        {"&HFFFF", gives(-1)},
        {"&hffff", gives(-1)},
        {"&H10", gives(16)},
        {"&H8000", gives(-32768)},
        {"&H7FFF", gives(32767)},
        {"&17", gives(15)},
        {"&O17", gives(15)},
        {"&o17", gives(15)},
        {"&H10000", failsWith(overflow)},
        {"&HFFFFFFFF", gives(-1)},
        {"&H00000000000FFFF", gives(-1)},
        {"&H100000000", failsWith(overflow)},
        {"\t&H10", gives(16)},
        {"&", gives(0)},
        {"&H", gives(0)},
        {"&HG", gives(0)},
        {"&H 10", gives(0)},
        {"&8", gives(0)},
        {"&H1FZ", gives(31)},
        {"&HFFFF%", gives(-1)},
        {"&H10000%", failsWith(typeMismatch)},
        {"&H10@", gives(16)},
    };
    for (const Case& item : cases) check(item, convertToInt16(item.raw));
}

TEST(NumberParser, DigitsAndBytesExamined) {
    const std::vector<Case> cases = {
        // Significant digits start at the first digit other than 0, in front of the point or behind
        // it.
        {"00000000000000000000000012", gives(12)},
        {"0.000000000000000000000025E24", gives(25)},
        // Only 19 significant digits count: the 22nd digit would lift this above 2.5.
        {"2500000000000000000001E-21", gives(2)},
        // Integer digits past the 19th still raise the power of ten.
        {"3276700000000000000000000E-21", gives(3277)},
        // At most 255 bytes of a number are examined.
        {"1" + std::string(253, '\n') + "2", gives(12)},
        {"1" + std::string(254, '\n') + "2", gives(1)},
    };
    for (const Case& item : cases) check(item, convertToInt16(item.raw));
}

TEST(NumberParser, Float32Conversion) {
    const std::vector<Case> cases = {
        {"", gives(0)},
        {"2400", gives(2400)},
        {"115200", gives(115200)},
        {"1", gives(1)},
        {"-2.25", gives(-2.25)},
        {"0.1", gives(0.1f)},
        {"16777217", gives(16777216)},
        // Whole numbers below 2^53 are reckoned directly, larger ones through
        // the nearest double: both round to the float alike.
        {"9007199254740991", gives(9007199254740992.0F)},
        {"9007199254740993", gives(9007199254740992.0F)},
        {"123E13", gives(1.23E15F)},
        {"1E-40", gives(1E-40f)},
        {"1E-50", gives(0)},
        {"&HFFFF", gives(-1)},
        {"&H10000", gives(65536)},
        {"12.5!", gives(12.5)},
        {"12.5#", gives(12.5)},
        {"12.5%", failsWith(typeMismatch)},
        // Through the nearest double: that lands on the tie between 1 and the
        // next float, which goes to the even 1 (a direct rounding would go up).
        {"1.000000059604644776", gives(1)},
        // The single range ends where a double would round to an infinity.
        {"3.4028235E38", gives(FLT_MAX)},
        {"3.40282356E38", gives(FLT_MAX)},
        {"-3.40282356E38", gives(-FLT_MAX)},
        {"3.402823567797336616E38", failsWith(overflow)},
        {"1E39", failsWith(overflow)},
        {"-1E39", failsWith(overflow)},
        {"1E309", failsWith(overflow)},
    };
    for (const Case& item : cases) check(item, convertToFloat32(item.raw));
}

// Plain decimals of up to 17 digits need no digit cut, so the C library's own
// correctly rounded conversion is the reference. Any bytes at all must give a
// value or one of the two conversion failures, never anything else.
TEST(NumberParser, AgreesWithTheLibraryAndSurvivesAnyBytes) {
    std::mt19937 random(20240601);
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const std::string alphabet = std::string("0123456789+-.eEdDhHoO&%@!# \t\n\rxF") + '\0';
    for (int round = 0; round < 20000; ++round) {
        std::string decimal = pick(2) ? "-" : "";
        std::size_t digits = 1 + pick(17);
        std::size_t point = pick(digits + 1);
        for (std::size_t at = 0; at < digits; ++at) {
            if (at == point)
                decimal += '.';
            decimal += static_cast<char>('0' + pick(10));
        }
        decimal += "E" + std::to_string(static_cast<int>(pick(90)) - 45);
        SCOPED_TRACE(decimal);
        double reference = std::strtod(decimal.c_str(), nullptr);
        NumberConversion<float> single = convertToFloat32(decimal);
        if (std::fabs(reference) >= 0x1.ffffffp127) {
            EXPECT_EQ(numberOf(single.failure), numberOf(overflow));
        } else if (std::fabs(reference) <= FLT_MAX) {
            ASSERT_TRUE(single.ok());
            EXPECT_EQ(single.value, static_cast<float>(reference));
        }
        NumberConversion<std::int16_t> whole = convertToInt16(decimal);
        if (std::fabs(reference) < 32767) {
            ASSERT_TRUE(whole.ok());
            EXPECT_EQ(whole.value, static_cast<std::int16_t>(std::nearbyint(reference)));
        }

        std::string bytes;
        for (std::size_t length = pick(40); length > 0; --length) {
            bytes += alphabet[pick(alphabet.size())];
        }
        for (auto failure : {convertToInt16(bytes).failure, convertToFloat32(bytes).failure}) {
            if (failure) {
                EXPECT_TRUE(*failure == overflow || *failure == typeMismatch);
            }
        }
        NumberConversion<float> any = convertToFloat32(bytes);
        EXPECT_TRUE(!any.ok() || std::isfinite(any.value));
    }
}

}  // namespace
}  // namespace greldock
