#include "textio/number_parser.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

namespace greldock {

namespace {

constexpr std::size_t maxExaminedBytes = numberBytesExamined;
constexpr std::size_t maxSignificantDigits = 19;
// A written exponent is held at this size: far beyond the double range either
// way, yet small enough that adding the digits' own scale cannot overflow.
constexpr long exponentCap = 1'000'000;
constexpr std::uint64_t widestRadixValue = 0xFFFFFFFF;
constexpr std::uint64_t widestShortRadixValue = 0xFFFF;
// Halfway between the largest float and 2^128: from here up a double rounds
// to an infinity when it is made a float.
constexpr double singleRangeLimit = 0x1.ffffffp127;

bool isLeadingSkip(char byte) {
    return isNumberLeadingSkip(byte);
}

bool isIgnoredInside(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

char upper(char byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
}

bool isDigit(std::optional<char> byte) {
    return byte && *byte >= '0' && *byte <= '9';
}

// The value of a digit in the given radix, or -1 when the byte is not a digit of that radix.
int radixDigit(char byte, int radix) {
    char letter = upper(byte);
    int value = -1;
    if (letter >= '0' && letter <= '9')
        value = letter - '0';
    if (letter >= 'A' && letter <= 'F')
        value = letter - 'A' + 10;
    return value < radix ? value : -1;
}

// A number as it stands in the field, before it becomes a value.
struct ScannedNumber {
    enum class Form { Nothing, Radix, Decimal };
    Form form = Form::Nothing;
    std::int32_t radixValue = 0;
    bool radixTooWide = false;
    bool negative = false;
    std::string significantDigits;  // without leading zeros
    long scale = 0;     // power of ten of the last significant digit, before the exponent
    long exponent = 0;  // as written behind E or D, held within exponentCap
    bool hasExponent = false;
    int fractionDigits = 0;      // digits written behind the point
    std::optional<char> suffix;  // the byte directly behind the number
};

// &H, &O or & followed by octal digits; no blank is skipped inside.
ScannedNumber scanRadix(std::string_view afterAmpersand) {
    ScannedNumber number;
    number.form = ScannedNumber::Form::Radix;
    int radix = 8;
    std::size_t at = 0;
    if (!afterAmpersand.empty() && upper(afterAmpersand[0]) == 'H') {
        radix = 16;
        at = 1;
    } else if (!afterAmpersand.empty() && upper(afterAmpersand[0]) == 'O') {
        at = 1;
    }
    std::uint64_t value = 0;
    for (; at < afterAmpersand.size(); ++at) {
        int digit = radixDigit(afterAmpersand[at], radix);
        if (digit < 0)
            break;
        if (number.radixTooWide)
            continue;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        number.radixTooWide = value > widestRadixValue;
    }
    if (at < afterAmpersand.size())
        number.suffix = afterAmpersand[at];
    // Up to four hex digits are a 16-bit pattern, so FFFF is -1; wider ones a 32-bit pattern.
    if (value <= widestShortRadixValue) {
        number.radixValue = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    } else {
        number.radixValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return number;
}

// Sign, digits, point, digits, E or D exponent, with blanks, tabs, CR and LF
// ignored anywhere, within the first 255 bytes.
class DecimalScanner {
  public:
    explicit DecimalScanner(std::string_view bytes) : bytes_(bytes.substr(0, maxExaminedBytes)) {}

    ScannedNumber scan() {
        number_.form = ScannedNumber::Form::Decimal;
        number_.negative = takeSign();
        bool sawDigit = false;
        while (isDigit(peek())) {
            integerDigit(next());
            sawDigit = true;
        }
        if (peek() == '.') {
            next();
            while (isDigit(peek())) {
                fractionDigit(next());
                sawDigit = true;
            }
        }
        if (!sawDigit)
            return ScannedNumber{};
        scanExponent();
        number_.suffix = peek();
        return number_;
    }

  private:
    std::optional<char> peek() {
        while (at_ < bytes_.size() && isIgnoredInside(bytes_[at_])) ++at_;
        if (at_ < bytes_.size())
            return bytes_[at_];
        return std::nullopt;
    }

    char next() { return bytes_[at_++]; }

    // True for a minus sign; a plus sign or none gives false.
    bool takeSign() {
        std::optional<char> byte = peek();
        if (byte != '+' && byte != '-')
            return false;
        next();
        return byte == '-';
    }

    void integerDigit(char digit) {
        if (number_.significantDigits.empty() && digit == '0')
            return;
        if (number_.significantDigits.size() < maxSignificantDigits) {
            number_.significantDigits += digit;
        } else {
            ++number_.scale;  // a digit past the 19th still counts for the size
        }
    }

    void fractionDigit(char digit) {
        ++number_.fractionDigits;
        if (number_.significantDigits.size() >= maxSignificantDigits)
            return;
        if (!number_.significantDigits.empty() || digit != '0')
            number_.significantDigits += digit;
        --number_.scale;
    }

    void scanExponent() {
        std::optional<char> letter = peek();
        if (!letter || (upper(*letter) != 'E' && upper(*letter) != 'D'))
            return;
        next();
        number_.hasExponent = true;
        bool negative = takeSign();
        long exponent = 0;
        while (isDigit(peek())) {
            exponent = std::min(exponent * 10 + (next() - '0'), exponentCap);
        }
        number_.exponent = negative ? -exponent : exponent;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    ScannedNumber number_;
};

ScannedNumber scanNumber(std::string_view rawField) {
    std::size_t start = 0;
    while (start < rawField.size() && isLeadingSkip(rawField[start])) ++start;
    std::string_view rest = rawField.substr(start);
    if (!rest.empty() && rest[0] == '&')
        return scanRadix(rest.substr(1));
    return DecimalScanner(rest).scan();
}

// Every whole number below 2^53 is a double exactly.
constexpr std::uint64_t exactWholeLimit = std::uint64_t{1} << 53;

// The value of a number that is a whole number below 2^53, such as the counts
// and numbers a drop file and a configuration hold, or nothing for any other:
// such a value is exact, so reckoning it directly gives the double that
// parsing the digits would, without the general conversion's tables.
std::optional<double> exactWholeValue(const std::string& digits, long power) {
    if (power < 0 || digits.size() + static_cast<std::size_t>(power) > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char digit : digits) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    for (long i = 0; i < power; ++i) value *= 10;
    if (value >= exactWholeLimit)
        return std::nullopt;
    return static_cast<double>(value);
}

// The nearest double, or nothing when the number lies beyond the double range.
std::optional<double> decimalValue(const ScannedNumber& number) {
    if (number.significantDigits.empty())
        return 0.0;
    long power = number.scale + number.exponent;
    if (std::optional<double> whole = exactWholeValue(number.significantDigits, power))
        return number.negative ? -*whole : *whole;
    std::string text = number.significantDigits + 'e' + std::to_string(power);
    double magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error == std::errc::result_out_of_range) {
        // Reported alike at both ends of the range: a number of 1 or more has
        // overflowed, a smaller one has vanished below the smallest double.
        long digitsBeforePoint = static_cast<long>(number.significantDigits.size()) + power;
        if (digitsBeforePoint > 0)
            return std::nullopt;
        return 0.0;
    }
    return number.negative ? -magnitude : magnitude;
}

bool isWholeWithin(double value, double lowest, double highest) {
    return value == std::floor(value) && value >= lowest && value <= highest;
}

// The @ suffix: no exponent, at most four places behind the point, and the
// value in ten-thousandths fits a 64-bit signed integer (checked exactly).
bool fitsTenThousandths(const ScannedNumber& number) {
    if (number.hasExponent || number.fractionDigits > 4)
        return false;
    if (number.form == ScannedNumber::Form::Radix)
        return true;
    const std::uint64_t limit =
        number.negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
    std::uint64_t value = 0;
    for (char digit : number.significantDigits) {
        auto digitValue = static_cast<std::uint64_t>(digit - '0');
        if (value > (limit - digitValue) / 10)
            return false;
        value = value * 10 + digitValue;
    }
    for (long place = 0; place < number.scale + 4; ++place) {
        if (value > limit / 10)
            return false;
        value *= 10;
    }
    return true;
}

bool suffixIsMet(const ScannedNumber& number, double value) {
    if (!number.suffix)
        return true;
    switch (*number.suffix) {
        case '%':
            return isWholeWithin(value, -32768.0, 32767.0);
        case '&':
            return isWholeWithin(value, -2147483648.0, 2147483647.0);
        case '@':
            return fitsTenThousandths(number);
        default:
            return true;  // ! and # ask nothing; any other byte is ignored
    }
}

NumberConversion<double> evaluate(std::string_view rawField) {
    ScannedNumber number = scanNumber(rawField);
    double value = 0;
    switch (number.form) {
        case ScannedNumber::Form::Nothing:
            return {};
        case ScannedNumber::Form::Radix:
            if (number.radixTooWide)
                return {0, FailureNumber::Overflow};
            value = number.radixValue;
            break;
        case ScannedNumber::Form::Decimal: {
            std::optional<double> decimal = decimalValue(number);
            if (!decimal)
                return {0, FailureNumber::Overflow};
            value = *decimal;
            break;
        }
    }
    if (!suffixIsMet(number, value))
        return {0, FailureNumber::TypeMismatch};
    return {value, std::nullopt};
}

}  // namespace

NumberConversion<std::int16_t> convertToInt16(std::string_view rawField) {
    NumberConversion<double> number = evaluate(rawField);
    if (!number.ok())
        return {0, number.failure};
    // Whole numbers in range come out exactly. Everything outside the range,
    // magnitudes of 2^31 and more included, is the same clean Overflow.
    // The default rounding mode, which the program never changes, rounds ties
    // to the even neighbour.
    double rounded = std::nearbyint(number.value);
    if (rounded < -32768.0 || rounded > 32767.0)
        return {0, FailureNumber::Overflow};
    return {static_cast<std::int16_t>(rounded), std::nullopt};
}

NumberConversion<float> convertToFloat32(std::string_view rawField) {
    NumberConversion<double> number = evaluate(rawField);
    if (!number.ok())
        return {0, number.failure};
    double magnitude = std::fabs(number.value);
    // Beyond the single range a float read fails with Overflow rather than
    // giving an infinity: a drop file value that large is corrupt.
    if (magnitude >= singleRangeLimit)
        return {0, FailureNumber::Overflow};
    // Just above the largest float, but nearer to it than to the infinity.
    if (magnitude > FLT_MAX)
        return {number.value < 0 ? -FLT_MAX : FLT_MAX, std::nullopt};
    return {static_cast<float>(number.value), std::nullopt};
}

}  // namespace greldock
