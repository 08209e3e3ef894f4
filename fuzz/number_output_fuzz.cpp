// Fuzzes number output on arbitrary bit patterns: every 4 bytes of the input are
// a float, every 2 bytes a 16-bit integer. Each text is read back and must give
// the value again, to 7 significant digits for a float and exactly for an integer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/scratch.h"
#include "textio/number_output.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

// Sign, at most 7 digits with a point ("1.234567"), "E+38", and the blank:
// 1 + 8 + 4 + 1. Fixed notation needs at most 8 between sign and blank.
constexpr std::size_t longestFloatText = 14;
// "-32768" and the blank.
constexpr std::size_t longestIntegerText = 7;

// The sign position and the one trailing blank around the digits.
std::string_view checkFrame(const std::string& text, std::size_t longest) {
    require(text.size() >= 3 && text.size() <= longest, "a number's text has its length");
    require(text.front() == ' ' || text.front() == '-', "a number's text begins with its sign");
    require(text.back() == ' ', "a number's text ends with one blank");
    std::string_view digits = std::string_view(text).substr(1, text.size() - 2);
    require(digits.find(' ') == std::string_view::npos, "only the sign and the end are blank");
    return digits;
}

void checkNotFinite(float value, std::string_view digits) {
    if (std::isinf(value)) {
        require(digits == "1.#INF", "an infinity reads 1.#INF");
        return;
    }
    require(digits == "1.#IND" || digits == "1.#QNAN" || digits == "1.#SNAN",
            "a not-a-number reads 1.#IND, 1.#QNAN or 1.#SNAN");
}

std::size_t significantDigits(std::string_view digits) {
    std::size_t count = 0;
    bool leading = true;
    for (char c : digits.substr(0, digits.find('E'))) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            leading = false;
        if (!leading)
            ++count;
    }
    return count;
}

void checkFloat(float value) {
    std::string text = formatFloat32(value);
    std::string_view digits = checkFrame(text, longestFloatText);
    if (!std::isfinite(value)) {
        checkNotFinite(value, digits);
        return;
    }
    require(digits.find_first_not_of("0123456789.E+-") == std::string_view::npos,
            "a finite number's text holds digits, point, E and signs only");
    require(text.front() == (value < 0.0F ? '-' : ' '), "the sign position shows the sign");
    require(digits.front() != '+' && digits.front() != '-', "one sign position only");
    require(significantDigits(digits) <= 7, "at most 7 significant digits");
    if (value == 0.0F) {
        require(digits == "0", "zero reads 0");
        return;
    }
    std::string readBack(digits);
    char* end = nullptr;
    double magnitude = std::strtod(readBack.c_str(), &end);
    require(end == readBack.c_str() + readBack.size(), "a number's text reads back whole");
    double exact = std::fabs(static_cast<double>(value));
    // Rounding to 7 significant digits moves a value by at most half a unit of
    // the 7th digit, 5E-7 of the value; the 16-digit step adds next to nothing.
    require(std::fabs(magnitude - exact) <= exact * 5.0000001e-7,
            "a float's text is the value to 7 significant digits");
}

void checkInteger(std::int16_t value) {
    std::string text = formatInt16(value);
    std::string_view digits = checkFrame(text, longestIntegerText);
    require(digits.find_first_not_of("0123456789") == std::string_view::npos,
            "an integer's text holds digits only");
    require(digits.size() == 1 || digits.front() != '0', "no leading zeros");
    long magnitude = std::strtol(std::string(digits).c_str(), nullptr, 10);
    require((text.front() == '-' ? -magnitude : magnitude) == value, "an integer reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        float value;
        std::memcpy(&value, data + at, sizeof value);
        checkFloat(value);
    }
    for (std::size_t at = 0; at + 2 <= size; at += 2) {
        std::int16_t value;
        std::memcpy(&value, data + at, sizeof value);
        checkInteger(value);
    }
    return 0;
}
