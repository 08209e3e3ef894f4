#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace greldock {

// The longest text: a text value is a byte string of 0 to this many bytes.
// The line reader's limit is derived from this one (textio/line_reader.h).
inline constexpr std::size_t maxTextLength = 32767;

// Joins texts side by side; a result longer than a text value can hold is
// failure 5 "Illegal function call", raised where the text is built.
std::string joinText(std::initializer_list<std::string_view> pieces);

}  // namespace greldock
