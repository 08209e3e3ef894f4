/*
 * Looks up lines by number and turns them into values, trimming before the quotes are tested so
 * that blanks outside them do not matter.
 */
#include "door/drop_lines_view.h"

namespace greldock {

std::string trimmedValue(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    // Trailing tabs stay; only blanks go.
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last + 1 - first));
}

std::string_view DropLines::raw(int line) const {
    if (line < 1 || static_cast<std::size_t>(line) > lines_.size())
        return "";
    return lines_[static_cast<std::size_t>(line - 1)];
}

std::string DropLines::value(int line) const {
    std::string value = trimmedValue(raw(line));
    // The next quote after the first must be the last character: "a"b" stays as it is, since the
    // search stops at index 2, not 4.
    if (unquote_ && value.size() >= 2 && value.front() == '"' &&
        value.find('"', 1) == value.size() - 1)
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace greldock
