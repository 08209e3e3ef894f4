// The door's own shortest float printer against the C++ library's, whose
// bytes the classic form has always carried.

#include "door/shortest_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace greldock::testing {
namespace {

std::string libraryDecimal(float value) {
    char text[64];
    std::to_chars_result end = std::to_chars(text, text + sizeof text, static_cast<double>(value));
    return std::string(text, end.ptr);
}

// Counts the floats that differ and shows the first few.
void expectLibraryBytes(float value, int& differing) {
    std::string expected = libraryDecimal(value);
    std::string written = shortestDecimal(value);
    if (written == expected)
        return;
    if (++differing <= 5)
        ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint32_t>(value) << ": "
                      << written << " where the library writes " << expected;
}

TEST(ShortestDecimal, WritesWhatTheLibraryWritesForKnownValues) {
    struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0F, "0"},
        {-0.0F, "-0"},
        {1.0F, "1"},
        {2400.0F, "2400"},
        {-57.0F, "-57"},
        {0.1F, "0.10000000149011612"},
        {0.5F, "0.5"},
        {1e-5F, "9.999999747378752e-06"},
        {123456.0F, "123456"},
        {1e10F, "1e+10"},
        {16777216.0F, "16777216"},
        {std::ldexp(1.0F, 70), "1180591620717411303424"},
        {std::numeric_limits<float>::denorm_min(), "1.401298464324817e-45"},
        {std::numeric_limits<float>::min(), "1.1754943508222875e-38"},
        {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
        {-std::numeric_limits<float>::max(), "-3.4028234663852886e+38"},
    };
    for (const auto& known : cases) {
        EXPECT_EQ(shortestDecimal(known.value), known.text);
        EXPECT_EQ(libraryDecimal(known.value), known.text);
    }
}

// Where the span of decimals that read back is lopsided or its ends are
// exact: every power of two, the floats beside it, and every float of a few
// significant bits, at every exponent.
TEST(ShortestDecimal, WritesWhatTheLibraryWritesAtEveryExponent) {
    int differing = 0;
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (std::uint32_t mantissa = 0; mantissa < 64; ++mantissa) {
            for (std::uint32_t low : {0U, 1U}) {
                std::uint32_t high = (mantissa << 17) | (low * 0x1ffffU);
                for (std::uint32_t bits : {high | low, mantissa, 0x7fffffU - mantissa}) {
                    std::uint32_t pattern = (exponent << 23) | (bits & 0x7fffffU);
                    expectLibraryBytes(std::bit_cast<float>(pattern), differing);
                    expectLibraryBytes(std::bit_cast<float>(pattern | 0x80000000U), differing);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(ShortestDecimal, WritesWhatTheLibraryWritesForRandomFloats) {
    std::mt19937 random(20261225);
    int differing = 0;
    for (int i = 0; i < 100000; ++i) {
        auto value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value))
            expectLibraryBytes(value, differing);
    }
    // The values a board writes: baud rates, thousandths, node numbers.
    for (int i = 0; i <= 50000; ++i) {
        expectLibraryBytes(static_cast<float>(i), differing);
        expectLibraryBytes(static_cast<float>(i) / 1000.0F, differing);
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace greldock::testing
