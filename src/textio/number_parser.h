#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "failure/failure.h"

namespace greldock {

// What the raw bytes of a numeric field give: a value, or the failure the read
// ends in (then the value is 0 and must not be used).
template <typename Value>
struct NumberConversion {
    Value value{};
    std::optional<FailureNumber> failure;

    bool ok() const { return !failure.has_value(); }
};

// Converts a raw numeric field. Both are pure: they look at the bytes only.
//
// Accepted forms: &H hexadecimal, &O octal and & followed directly by octal
// digits; decimal numbers with sign, point and an E or D exponent, in which
// blanks, tabs, CR and LF are ignored. A field that holds no number gives 0.
// A type suffix (% & @ ! #) directly behind the number is checked.
//
// Failures:
//  - 13 "Type mismatch": a % & or @ suffix whose requirement the value misses.
//  - 6 "Overflow": a decimal number beyond the double range; a 16-bit value
//    that rounds outside -32768..32767, which includes every magnitude of 2^31
//    and more; a float value beyond the single range (it would round to an
//    infinity); a radix number whose digits make a value wider than 32 bits.
NumberConversion<std::int16_t> convertToInt16(std::string_view rawField);

// How many bytes of a decimal number, behind its leading blanks, tabs and LFs,
// a conversion looks at; a byte past them never changes the value.
inline constexpr std::size_t numberBytesExamined = 255;
// The bytes a conversion skips in front of a number.
constexpr bool isNumberLeadingSkip(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n';
}
NumberConversion<float> convertToFloat32(std::string_view rawField);

}  // namespace greldock
