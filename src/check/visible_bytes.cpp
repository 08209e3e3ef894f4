/*
 * Turns raw bytes into text that shows each control byte as a visible escape, either as one string
 * or split into lines.
 */
#include "check/visible_bytes.h"

#include <cstdio>

namespace greldock {

namespace {

std::string visibleByte(unsigned char byte) {
    switch (byte) {
        case 0:
            return "<NUL>";
        case 9:
            return "<TAB>";
        case 10:
            return "<LF>";
        case 13:
            return "<CR>";
        case 26:
            return "<EOF>";
        case 27:
            return "<ESC>";
        default:
            break;
    }
    // A '<' of the file's own is escaped too, so that "<CR>" always means the byte 13.
    if (byte >= 32 && byte < 127 && byte != '<')
        return std::string(1, static_cast<char>(byte));
    // The longest escape, such as "<x7F>" for byte 127, takes five characters and the terminating
    // null, so it fits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "<x%02X>", byte);
    return hex;
}

}  // namespace

std::string visibleBytes(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) shown += visibleByte(static_cast<unsigned char>(c));
    return shown;
}

std::vector<std::string> visibleLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        // Only the pair splits; a lone CR or LF stays in its line as an escape. "A\r\nB" gives "A"
        // and a marked "B", "A\r\n" gives just "A", and empty input gives no lines.
        std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(visibleBytes(bytes) + "   (no CR LF at the end)");
            break;
        }
        lines.push_back(visibleBytes(bytes.substr(0, end)));
        bytes.remove_prefix(end + 2);
    }
    return lines;
}

}  // namespace greldock
