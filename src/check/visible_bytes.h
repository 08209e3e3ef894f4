#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace greldock {

// Bytes as a report can show them: printable ASCII as it stands, control bytes
// by name (<CR>, <LF>, <TAB>, <NUL>, <EOF> for byte 26) and every other byte
// that a terminal could take for a command as <xHH>.
std::string visibleBytes(std::string_view bytes);

// Bytes split at each CR LF, every line shown visibly; a last line with no CR LF
// behind it is marked so.
std::vector<std::string> visibleLines(std::string_view bytes);

}  // namespace greldock
