#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace greldock {

// The lines of a drop file as values. Each value is trimmed as greldock's own
// field reader trims an unquoted field (leading blanks and tabs, trailing
// blanks), so a value converts to what greldock would have read from a proper
// file. A line past the end of the file is an empty value.
class DropLines {
  public:
    // With unquote, a value wholly in double quotes loses them, as greldock's
    // reader takes a quoted field: a TRIBBS.SYS written for that reader then
    // converts to itself.
    DropLines(const std::vector<std::string>& lines, bool unquote)
        : lines_(lines), unquote_(unquote) {}

    std::size_t count() const { return lines_.size(); }
    // Line number counted from 1.
    std::string value(int line) const;
    std::string_view raw(int line) const;

  private:
    const std::vector<std::string>& lines_;
    bool unquote_;
};

// Trims as greldock's reader trims an unquoted text field.
std::string trimmedValue(std::string_view text);

}  // namespace greldock
