#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace greldock {

// Bytes as a report can show them: printable ASCII as it stands, control bytes
// by name (<CR>, <LF>, <TAB>, <NUL>, <EOF> for byte 26) and every other byte
// that a terminal could take for a command as <xHH>; a '<' itself is <x3C>,
// so the escapes never stand for bytes of the file.
std::string visibleBytes(std::string_view bytes);

// The sentence a report prints where it shows bytes escaped so.
inline constexpr std::string_view visibleBytesLegend =
    "Bytes are shown escaped: printable ASCII as it is; <CR> <LF> <TAB> <NUL> <ESC> and <EOF>"
    " (byte 26) by name; any other byte, and '<' itself, as <xHH> in hexadecimal.";

// Bytes split at each CR LF, every line shown visibly; a last line with no CR LF
// behind it is marked so.
std::vector<std::string> visibleLines(std::string_view bytes);

}  // namespace greldock
