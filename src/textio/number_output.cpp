#include "textio/number_output.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace greldock {

namespace {

constexpr std::size_t keptDigits = 7;
// Fixed notation shows no digit further right than 10^-7 and at most seven
// digits in front of the point; E notation takes over beyond either bound.
constexpr int lowestFixedPower = -7;
constexpr int fixedDigitsLeftOfPoint = 7;

// A decimal value as its digits and the power of ten of its first digit.
struct Decimal {
    std::string digits;
    int leadingPower = 0;
};

// Every whole number below 10^16 has at most 16 digits, all exact: a value
// such as a node or a baud rate needs no rounding, nor the general printing
// of a double.
constexpr double exactWholeLimit = 1e16;

// The digits of a whole magnitude below exactWholeLimit, padded with zeros to
// 16 as printing it rounded to 16 significant digits gives them.
Decimal wholeDigits(double magnitude) {
    Decimal decimal;
    decimal.digits = std::to_string(static_cast<std::uint64_t>(magnitude));
    decimal.leadingPower = static_cast<int>(decimal.digits.size()) - 1;
    decimal.digits.resize(16, '0');
    return decimal;
}

// The magnitude rounded to 16 significant digits.
Decimal sixteenDigits(double magnitude) {
    if (magnitude >= 1 && magnitude < exactWholeLimit && magnitude == std::floor(magnitude))
        return wholeDigits(magnitude);
    char text[32];
    // "d.ddddddddddddddde+XX": one digit, the point, fifteen digits, the exponent.
    std::snprintf(text, sizeof text, "%.15e", magnitude);
    Decimal decimal;
    decimal.digits.push_back(text[0]);
    decimal.digits.append(text + 2, 15);
    decimal.leadingPower = std::atoi(std::strchr(text, 'e') + 1);
    return decimal;
}

// Keeps seven digits, raising the last kept one when the first dropped one is 5
// or more; a carry out of the first digit makes the value one power higher.
Decimal roundToSeven(Decimal decimal) {
    bool roundUp = decimal.digits[keptDigits] >= '5';
    decimal.digits.resize(keptDigits);
    for (std::size_t i = keptDigits; roundUp && i-- > 0;) {
        if (decimal.digits[i] == '9') {
            decimal.digits[i] = '0';
        } else {
            ++decimal.digits[i];
            roundUp = false;
        }
    }
    if (roundUp) {
        decimal.digits = "1" + std::string(keptDigits - 1, '0');
        ++decimal.leadingPower;
    }
    decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
    return decimal;
}

bool fitsFixedNotation(const Decimal& decimal) {
    int n = static_cast<int>(decimal.digits.size());
    int lastPower = decimal.leadingPower - n + 1;
    return lastPower >= lowestFixedPower && lastPower + n <= fixedDigitsLeftOfPoint;
}

std::string fixedNotation(const Decimal& decimal) {
    const std::string& digits = decimal.digits;
    int n = static_cast<int>(digits.size());
    int leftOfPoint = decimal.leadingPower + 1;
    if (leftOfPoint <= 0) {
        return "." + std::string(static_cast<std::size_t>(-leftOfPoint), '0') + digits;
    }
    if (leftOfPoint >= n)
        return digits + std::string(static_cast<std::size_t>(leftOfPoint - n), '0');
    auto split = static_cast<std::size_t>(leftOfPoint);
    return digits.substr(0, split) + "." + digits.substr(split);
}

std::string exponentNotation(const Decimal& decimal) {
    std::string text(1, decimal.digits[0]);
    if (decimal.digits.size() > 1)
        text += "." + decimal.digits.substr(1);
    int power = decimal.leadingPower;
    text += power < 0 ? "E-" : "E+";
    std::string exponent = std::to_string(std::abs(power));
    if (exponent.size() < 2)
        exponent.insert(0, 1, '0');
    return text + exponent;
}

// The texts that stand in place of the digits of a value that is not finite.
// The indefinite value that invalid operations produce is the negative quiet
// not-a-number with no payload.
std::string notFiniteText(float value) {
    if (std::isinf(value))
        return "1#INF";
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint32_t quietBit = 0x00400000;
    constexpr std::uint32_t indefinite = 0xFFC00000;
    if (bits == indefinite)
        return "1#IND";
    return (bits & quietBit) != 0 ? "1#QNAN" : "1#SNAN";
}

std::string magnitudeText(float value) {
    if (value == 0.0F)
        return "0";
    if (!std::isfinite(value)) {
        // Laid out like a digit string whose first character stands before the point.
        return fixedNotation({notFiniteText(value), 0});
    }
    Decimal decimal = roundToSeven(sixteenDigits(std::fabs(static_cast<double>(value))));
    return fitsFixedNotation(decimal) ? fixedNotation(decimal) : exponentNotation(decimal);
}

}  // namespace

std::string formatInt16(std::int16_t value) {
    std::string sign = value < 0 ? "-" : " ";
    // Widened first: the magnitude of -32768 does not fit 16 bits.
    return sign + std::to_string(std::abs(static_cast<int>(value))) + " ";
}

std::string formatFloat32(float value) {
    bool negative = std::signbit(value) && value != 0.0F;
    return (negative ? "-" : " ") + magnitudeText(value) + " ";
}

namespace {

std::string withoutBlanks(std::string text) {
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

}  // namespace

std::string plainInt16(std::int16_t value) {
    return withoutBlanks(formatInt16(value));
}

std::string plainFloat32(float value) {
    return withoutBlanks(formatFloat32(value));
}

void writeInt16(ChannelTable& channels, int channel, std::int16_t value) {
    channels.writeText(channel, formatInt16(value));
}

void writeFloat32(ChannelTable& channels, int channel, float value) {
    channels.writeText(channel, formatFloat32(value));
}

}  // namespace greldock
