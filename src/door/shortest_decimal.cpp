#include "door/shortest_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace greldock {

namespace {

// A whole number of up to 640 bits, least significant limb first: enough for
// the bounds of any float widened to a double, times four, in units of the
// smallest power of ten they need (2^55 * 5^203 is less than 2^528).
class WideNumber {
  public:
    explicit WideNumber(std::uint64_t value) {
        limbs_[0] = static_cast<std::uint32_t>(value);
        limbs_[1] = static_cast<std::uint32_t>(value >> 32);
        used_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < used_; ++i) {
            std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs_[used_++] = static_cast<std::uint32_t>(carry);
    }

    void shiftLeft(unsigned bits) {
        for (; bits >= 16; bits -= 16) multiply(1U << 16);
        if (bits > 0)
            multiply(1U << bits);
    }

    // Divides by a number of up to nine digits and gives the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (std::size_t i = used_; i-- > 0;) {
            std::uint64_t part = (remainder << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
        return static_cast<std::uint32_t>(remainder);
    }

    void decrement() {
        for (std::size_t i = 0; i < used_; ++i) {
            if (limbs_[i]-- != 0)
                break;
        }
        while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
    }

    // The number when it fits 64 bits, which the digits kept always do.
    std::uint64_t low() const { return (std::uint64_t{limbs_[1]} << 32) | limbs_[0]; }

    std::string decimal() const {
        WideNumber rest = *this;
        std::string digits;
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + rest.divide(10)));
        } while (rest.used_ > 0);
        return digits;
    }

    friend bool operator==(const WideNumber& a, const WideNumber& b) {
        return a.used_ == b.used_ &&
               std::equal(a.limbs_.begin(), a.limbs_.begin() + static_cast<long>(a.used_),
                          b.limbs_.begin());
    }

    friend bool operator>(const WideNumber& a, const WideNumber& b) {
        if (a.used_ != b.used_)
            return a.used_ > b.used_;
        for (std::size_t i = a.used_; i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] > b.limbs_[i];
        }
        return false;
    }

  private:
    std::array<std::uint32_t, 20> limbs_{};
    std::size_t used_ = 0;
};

// The shortest digits and the power of ten they are scaled by.
struct Decimal {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The number as a whole multiple of a power of ten: shifted up when the power
// of two is not negative, else times five for each halving, 2^-k = 5^k / 10^k.
WideNumber scaled(std::uint64_t mantissa, int binaryExponent) {
    WideNumber number(mantissa);
    if (binaryExponent >= 0) {
        number.shiftLeft(static_cast<unsigned>(binaryExponent));
        return number;
    }
    int fives = -binaryExponent;
    for (; fives >= 13; fives -= 13) number.multiply(1220703125U);  // 5^13
    for (; fives > 0; --fives) number.multiply(5);
    return number;
}

// A whole number below 2^53 has no other whole number in its span, and any
// decimal there but itself has more digits: its shortest digits are its own.
std::optional<Decimal> wholeDecimal(double value) {
    if (value >= 9007199254740992.0)  // 2^53
        return std::nullopt;
    auto whole = static_cast<std::uint64_t>(value);
    if (static_cast<double>(whole) != value)
        return std::nullopt;
    Decimal decimal{whole, 0};
    for (; decimal.digits % 10 == 0; decimal.digits /= 10) ++decimal.exponent;
    return decimal;
}

// Takes digits off the value and the two ends of the span of decimals that
// read back as it, while a shorter decimal still lies in that span, and then
// rounds what is left to the nearest; every step is exact.
Decimal shortestOf(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    auto mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    // A float widened to a double is never subnormal as a double.
    std::uint64_t significand = mantissa | (std::uint64_t{1} << 52);
    int binaryExponent = biased - 1075 - 2;
    // The ends of the span read back as this double only when it is even.
    bool acceptBounds = significand % 2 == 0;
    // Below a power of two the doubles lie twice as close, and so does the
    // span's lower end.
    std::uint64_t lowerShift = mantissa != 0 ? 1 : 0;

    WideNumber kept = scaled(4 * significand, binaryExponent);
    WideNumber upper = scaled(4 * significand + 2, binaryExponent);
    WideNumber lower = scaled(4 * significand - 1 - lowerShift, binaryExponent);
    int exponent = binaryExponent < 0 ? binaryExponent : 0;
    if (!acceptBounds)
        upper.decrement();

    bool lowerExact = acceptBounds;
    bool keptExact = true;
    unsigned lastRemoved = 0;
    // Takes digits off, `power` being ten or a billion at a time (the many
    // of a small float go nine by nine): while a shorter decimal is still in
    // the span, or else while the lower end ends on zeros.
    auto removeDigits = [&](std::uint32_t power, std::uint32_t lastPower, bool whileShorter) {
        for (;;) {
            WideNumber shorterUpper = upper;
            WideNumber shorterLower = lower;
            shorterUpper.divide(power);
            std::uint32_t lowerRest = shorterLower.divide(power);
            if (whileShorter ? !(shorterUpper > shorterLower) : lowerRest != 0)
                return;
            lowerExact = lowerExact && lowerRest == 0;
            std::uint32_t keptRest = kept.divide(power);
            keptExact = keptExact && lastRemoved == 0 && keptRest % lastPower == 0;
            lastRemoved = keptRest / lastPower;
            upper = shorterUpper;
            lower = shorterLower;
            exponent += power == 10 ? 1 : 9;
        }
    };
    removeDigits(1000000000, 100000000, true);
    removeDigits(10, 1, true);
    // A span that takes its lower end may end on more zeros.
    if (lowerExact)
        removeDigits(10, 1, false);
    std::uint64_t digits = kept.low();
    if (keptExact && lastRemoved == 5 && digits % 2 == 0)
        lastRemoved = 4;  // an exact half rounds to the even digit
    bool outsideBelow = kept == lower && (!acceptBounds || !lowerExact);
    if (outsideBelow || lastRemoved >= 5)
        ++digits;
    return {digits, exponent};
}

int digitCount(std::uint64_t digits) {
    int count = 1;
    while (digits >= 10) {
        digits /= 10;
        ++count;
    }
    return count;
}

// The exact whole number a float of at least one is, spelled out.
std::string wholeNumber(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    int binaryExponent = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
    for (; binaryExponent < 0 && significand % 2 == 0; ++binaryExponent) significand /= 2;
    return scaled(significand, binaryExponent).decimal();
}

std::string scientific(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1)
        text += '.' + digits.substr(1);
    int power = exponent + static_cast<int>(digits.size()) - 1;
    text += power < 0 ? "e-" : "e+";
    int magnitude = power < 0 ? -power : power;
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

std::string plain(const std::string& digits, int exponent) {
    if (exponent >= 0)
        return digits + std::string(static_cast<std::size_t>(exponent), '0');
    auto after = static_cast<std::size_t>(-exponent);  // digits after the point
    if (after < digits.size())
        return digits.substr(0, digits.size() - after) + '.' + digits.substr(digits.size() - after);
    return "0." + std::string(after - digits.size(), '0') + digits;
}

}  // namespace

std::string shortestDecimal(float value) {
    auto wide = static_cast<double>(value);
    std::string sign = std::signbit(wide) ? "-" : "";
    if (wide == 0)
        return sign + "0";
    double magnitude = sign.empty() ? wide : -wide;
    std::optional<Decimal> whole = wholeDecimal(magnitude);
    Decimal decimal = whole ? *whole : shortestOf(magnitude);
    int count = digitCount(decimal.digits);
    int power = decimal.exponent + count - 1;
    int scientificLength =
        count + (count > 1 ? 1 : 0) + 2 + (power <= -100 || power >= 100 ? 3 : 2);
    int plainLength = decimal.exponent >= 0       ? count + decimal.exponent
                      : -decimal.exponent < count ? count + 1
                                                  : 2 - decimal.exponent;
    std::string digits = std::to_string(decimal.digits);
    if (plainLength > scientificLength)
        return sign + scientific(digits, decimal.exponent);
    // A whole number is written as its exact value, which the shortest digits
    // with zeros after them need not be.
    if (decimal.exponent > 0)
        return sign + wholeNumber(magnitude);
    return sign + plain(digits, decimal.exponent);
}

}  // namespace greldock
