#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "door/classic_values.h"
#include "door/drop_format.h"
#include "door/drop_lines_view.h"

namespace greldock {

// Where one of the 21 classic values comes from in a drop file form: a line,
// a rule over the lines, or a fixed value for a field the form does not carry.
struct FieldSource {
    int line = 0;                                     // the line that holds the value; 0: none
    int fallbackLine = 0;                             // taken when `line` is empty
    std::string (*rule)(const DropLines&) = nullptr;  // the value worked out from lines
    std::string_view fixed;  // the value when neither a line nor a rule gives one
};

// How one form maps onto the classic values.
struct FormLayout {
    DropFormat format;
    std::string_view description;  // "DOOR.SYS (52-line form)" and the like
    std::size_t minimumLines;      // fewer lines than this are refused
    bool unquoteValues;            // values in double quotes lose them (TRIBBS.SYS)
    std::array<FieldSource, classicFieldCount> fields;  // index 0 is position 1
};

// The most lines any form needs; a reader never takes more.
inline constexpr std::size_t maxLinesNeeded = 38;

// The lines the conversion of a form reads at most.
std::size_t linesNeeded(DropFormat format);

// The layout of a form, from the lines read of the file; DOOR.SYS has its 31-
// and 52-line forms, told apart by the number of lines the file holds, and a
// 31-line form padded with empty lines is still the 31-line form.
const FormLayout& layoutOf(DropFormat format, const std::vector<std::string>& lines);

// The text of one value as the form gives it, before any number conversion.
std::string sourceText(const FieldSource& source, const DropLines& lines);

}  // namespace greldock
