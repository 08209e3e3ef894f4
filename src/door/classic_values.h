#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/caller_info.h"
#include "records/record_fields.h"

namespace greldock {

inline constexpr std::size_t classicFieldCount = 21;

// One of the 21 values of the classic TRIBBS.SYS form. Which member counts
// follows the field's kind: text, the 16-bit level, or a 32-bit float.
struct ClassicValue {
    std::string text;
    std::int16_t level = 0;
    float number = 0;
};

// The 21 values in file order: index 0 is position 1.
using ClassicValues = std::array<ClassicValue, classicFieldCount>;

// The names and kinds of the 21 values, in file order.
std::span<const FieldDefinition> classicFields();

// The 21 values a read of the classic form gave.
ClassicValues valuesOf(const CallerInfo& caller);

// The same value for a field of this kind; floats compare by value, so 0 and -0 agree.
bool sameValue(FieldType kind, const ClassicValue& a, const ClassicValue& b);

// A value as a person reads it: the text itself, the level, the float in the
// fewest digits that give it back.
std::string shownValue(FieldType kind, const ClassicValue& value);

// A value changed on its way, or a value that could not be carried exactly:
// the field's position and a message that names the field.
struct FieldWarning {
    int position = 0;
    std::string message;
};

// The message a warning starts with: the field's name and position.
std::string fieldLabel(int position);

// Whether the caller typed the value at a field's position (name, alias,
// phone, city, state, birth date), rather than the BBS setting it.
bool isCallerText(int position);

// The bytes that begin a BBS display code, @CLS@ and the like or a |07 pipe
// colour, and the printable byte each becomes in caller text, so that no
// caller can make the BBS act when the sysop reads the notice.
struct CodeByte {
    char byte;
    char replacement;
};
inline constexpr CodeByte bbsCodeBytes[] = {{'@', '*'}, {'|', '!'}};

// Whether a text holds a byte that can begin a BBS display code.
bool holdsBbsCodeByte(std::string_view text);

}  // namespace greldock
