/*
 * Turns a caller record into an array of typed values and answers questions about single
 * positions. The shared field table gives each position its name and type, and that type decides
 * which member of a ClassicValue is set, compared or shown. Positions count from 1 and array
 * indexes from 0, so the functions that take a position subtract 1.
 */
#include "door/classic_values.h"

#include <algorithm>
#include <iterator>

#include "textio/number_output.h"

namespace greldock {

bool isCallerText(int position) {
    // Found once among the fields: each text of a form is asked about in turn.
    static const std::array<bool, classicFieldCount> callerTyped = [] {
        std::array<bool, classicFieldCount> typed{};
        // The password is the caller's too, but it is never copied.
        for (std::string CallerInfo::*member :
             {&CallerInfo::userName, &CallerInfo::phone, &CallerInfo::city, &CallerInfo::state,
              &CallerInfo::birthdate, &CallerInfo::alias}) {
            // The index is looked up in the field table, so a change in the table's order needs no
            // change here. An index past the array is skipped.
            std::size_t index = indexOfMember(callerInfoFields(), member);
            if (index < typed.size())
                typed[index] = true;
        }
        return typed;
    }();
    // Position 1 reads index 0 and 21 reads index 20; 0 and 22 give false before the array is
    // touched.
    return position >= 1 && static_cast<std::size_t>(position) <= classicFieldCount &&
           callerTyped[static_cast<std::size_t>(position) - 1];
}

bool holdsBbsCodeByte(std::string_view text) {
    return std::any_of(std::begin(bbsCodeBytes), std::end(bbsCodeBytes), [&](CodeByte code) {
        return text.find(code.byte) != std::string_view::npos;
    });
}

std::span<const FieldDefinition> classicFields() {
    return callerFields();
}

ClassicValues valuesOf(const CallerInfo& caller) {
    ClassicValues values;
    const auto& fields = callerInfoFields();
    // Bounded by the table, which must therefore have no more fields than the array has places.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FieldValue value = fields[i].valueIn(caller);
        if (const auto* text = std::get_if<std::string>(&value))
            values[i].text = *text;
        if (const auto* level = std::get_if<std::int16_t>(&value))
            values[i].level = *level;
        if (const auto* number = std::get_if<float>(&value))
            values[i].number = *number;
    }
    return values;
}

bool sameValue(FieldType kind, const ClassicValue& a, const ClassicValue& b) {
    switch (kind) {
        case FieldType::Text:
            return a.text == b.text;
        case FieldType::Int16:
            return a.level == b.level;
        case FieldType::Float32:
            // A NaN would differ even from itself; writeClassicForm puts 0 in its place before it
            // stores the intended values.
            return a.number == b.number;
    }
    return false;
}

std::string shownValue(FieldType kind, const ClassicValue& value) {
    switch (kind) {
        case FieldType::Text:
            return value.text;
        case FieldType::Int16:
            return plainInt16(value.level);
        case FieldType::Float32:
            return plainFloat32(value.number);
    }
    return "";
}

std::string fieldLabel(int position) {
    // The position must be from 1 to 21, as the span's index is not checked.
    const FieldDefinition& field = classicFields()[static_cast<std::size_t>(position - 1)];
    return "field " + std::to_string(position) + " (" + std::string(field.name) + ")";
}

}  // namespace greldock
