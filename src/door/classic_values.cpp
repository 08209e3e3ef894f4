#include "door/classic_values.h"

#include <charconv>

namespace greldock {

std::span<const FieldDefinition> classicFields() {
    // The one list of the drop file's fields lives beside the check program's
    // replay; this form takes its names and kinds from there.
    return callerFields();
}

ClassicValues valuesOf(const CallerInfo& caller) {
    auto text = [](const std::string& value) { return ClassicValue{value, 0, 0}; };
    auto number = [](float value) { return ClassicValue{"", 0, value}; };
    return {text(caller.userNumber),
            text(caller.userName),
            text(caller.ignoredText3),
            ClassicValue{"", caller.securityLevel, 0},
            text(caller.ignoredText5),
            text(caller.ansi),
            number(caller.ignoredNumber7),
            text(caller.phone),
            text(caller.city),
            text(caller.state),
            text(caller.birthdate),
            number(caller.node),
            text(caller.ignoredText13),
            number(caller.baud),
            number(caller.ignoredNumber15),
            text(caller.rtsUsed),
            text(caller.errorCorrecting),
            text(caller.ignoredText18),
            text(caller.ignoredText19),
            text(caller.alias),
            text(caller.ripscrip)};
}

bool sameValue(FieldKind kind, const ClassicValue& a, const ClassicValue& b) {
    switch (kind) {
        case FieldKind::Text:
            return a.text == b.text;
        case FieldKind::Int16:
            return a.level == b.level;
        case FieldKind::Float32:
            return a.number == b.number;
    }
    return false;
}

std::string shownValue(FieldKind kind, const ClassicValue& value) {
    switch (kind) {
        case FieldKind::Text:
            return value.text;
        case FieldKind::Int16:
            return std::to_string(value.level);
        case FieldKind::Float32: {
            char digits[32];
            std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value.number);
            return std::string(digits, end.ptr);
        }
    }
    return "";
}

std::string fieldLabel(int position) {
    const FieldDefinition& field = classicFields()[static_cast<std::size_t>(position - 1)];
    return "field " + std::to_string(position) + " (" + field.name + ")";
}

}  // namespace greldock
