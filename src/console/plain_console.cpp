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
    putBytes(text, bytes);
    process_.writeOutput(bytes);
}

void PlainConsole::putLine(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2 * lineEnd.size());
    fitText(text, bytes);
    putBytes(text, bytes);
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

// Most of a text is bytes that only advance the column: each run of them is
// appended whole, and only the control bytes between runs are looked at.
void PlainConsole::putBytes(std::string_view text, std::string& bytes) {
    std::size_t runStart = 0;
    auto takeRun = [&](std::size_t runEnd) {
        bytes.append(text.substr(runStart, runEnd - runStart));
        outColumn_ += static_cast<int>(runEnd - runStart);
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 9 || byte > 13)
            continue;
        takeRun(at);
        putControlByte(byte, bytes);
        runStart = at + 1;
    }
    takeRun(text.size());
}

// Tab, LF, VT, FF and CR: bytes 9 to 13.
void PlainConsole::putControlByte(unsigned char byte, std::string& bytes) {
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
        default:
            // A tab counts to the next tab stop, where a reader sees the next byte.
            bytes += static_cast<char>(byte);
            outColumn_ += tabWidth - (outColumn_ - 1) % tabWidth;
            return;
    }
}

}  // namespace greldock
