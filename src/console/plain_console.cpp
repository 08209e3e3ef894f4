#include "console/plain_console.h"

#include <algorithm>
#include <string>

namespace greldock {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr int tabWidth = 8;

}  // namespace

void PlainConsole::setColor(std::int16_t foreground, std::int16_t background) {
    color_.set(foreground, background);
}

void PlainConsole::putText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2 * lineEnd.size());  // one allocation: a line end may lead
    fitText(text, bytes);
    for (char byte : text) putByte(static_cast<unsigned char>(byte), bytes);
    process_.writeOutput(bytes);
}

void PlainConsole::putLine(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2 * lineEnd.size());
    fitText(text, bytes);
    for (char byte : text) putByte(static_cast<unsigned char>(byte), bytes);
    bytes += lineEnd;
    outColumn_ = 1;
    process_.writeOutput(bytes);
}

// The column count may run past the width (nothing wraps here), so the room
// left is never taken below none, and an empty text always fits.
void PlainConsole::fitText(std::string_view text, std::string& bytes) {
    int room = std::max(width_ - outColumn_ + 1, 0);
    if (!text.empty() && static_cast<int>(text.size()) > room && outColumn_ != 1) {
        bytes += lineEnd;
        outColumn_ = 1;
    }
}

void PlainConsole::putByte(unsigned char byte, std::string& bytes) {
    switch (byte) {
        case 10:
        case 13:
            bytes += lineEnd;
            outColumn_ = 1;
            return;
        case 11:
        case 12:
            bytes += static_cast<char>(byte);
            outColumn_ = 1;
            return;
        case 9:
            // Counted to the next tab stop, where a reader of the output sees the next byte.
            bytes += static_cast<char>(byte);
            outColumn_ += tabWidth - (outColumn_ - 1) % tabWidth;
            return;
        default:
            bytes += static_cast<char>(byte);
            ++outColumn_;
            return;
    }
}

}  // namespace greldock
