#include "console/terminal_surface.h"

#include <algorithm>
#include <array>

#include "console/code_page.h"

namespace greldock {

namespace {

// PC colour number to SGR foreground; a background is the dark colour's code + 10.
constexpr std::array<int, 16> foregroundCodes = {30, 34, 32, 36, 31, 35, 33, 37,
                                                 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int blinkOn = 5;
constexpr int blinkOff = 25;
constexpr std::uint8_t blinkBit = 128;

std::string csi(std::string_view body) {
    return "\x1b[" + std::string(body);
}

std::string csiCount(int count, char final) {
    return csi(std::to_string(count) + final);
}

}  // namespace

std::string sgrForAttribute(std::uint8_t attribute) {
    int blink = (attribute & blinkBit) != 0 ? blinkOn : blinkOff;
    int foreground = foregroundCodes[attribute & 15u];
    int background = foregroundCodes[(attribute >> 4) & 7u] + 10;
    return csi(std::to_string(blink) + ";" + std::to_string(foreground) + ";" +
               std::to_string(background) + "m");
}

TerminalSurface::TerminalSurface(HostProcess& process, TerminalSize size)
    : process_(process), size_{std::max(size.width, 1), std::max(size.height, 1)} {}

ScreenLayout TerminalSurface::layout() const {
    return {size_.width, size_.height, size_.height, {size_.height, 1}};
}

void TerminalSurface::putGlyph(ScreenPosition, unsigned char glyph, std::uint8_t attribute) {
    showAttribute(attribute);
    pending_ += glyphUtf8(glyph);
}

// CR LF rather than relying on the terminal's own wrap: the console has already
// decided where each row ends. The attribute is shown first so that a row the
// terminal scrolls in is blank in it.
void TerminalSurface::lineEnd(int, bool, std::uint8_t attribute) {
    showAttribute(attribute);
    pending_ += "\r\n";
}

void TerminalSurface::scrollWindow(std::uint8_t attribute, ScreenPosition) {
    showAttribute(attribute);
    pending_ += csi("S");
}

void TerminalSurface::clearWindow(std::uint8_t attribute) {
    showAttribute(attribute);
    pending_ += csi("2J") + csi("H");
}

void TerminalSurface::homeCursor() {
    pending_ += csi("H");
}

void TerminalSurface::moveCursor(ScreenPosition from, ScreenPosition to) {
    if (to.row < from.row)
        pending_ += csiCount(from.row - to.row, 'A');
    if (to.row > from.row)
        pending_ += csiCount(to.row - from.row, 'B');
    // Leaving a full line always names the column: the terminal may be holding
    // a wrap for the next glyph.
    bool fromFullLine = from.column > size_.width;
    if (to.column != from.column || fromFullLine) {
        moveToColumn(std::min(to.column, size_.width));
    }
}

void TerminalSurface::sound() {
    pending_ += '\a';
}

void TerminalSurface::flush() {
    if (pending_.empty())
        return;
    process_.writeOutput(pending_);
    pending_.clear();
}

void TerminalSurface::finish() {
    if (finished_)
        return;
    finished_ = true;
    pending_ += csi("0m");
    flush();
}

void TerminalSurface::showAttribute(std::uint8_t attribute) {
    if (shownAttribute_ == attribute)
        return;
    shownAttribute_ = attribute;
    pending_ += sgrForAttribute(attribute);
}

void TerminalSurface::moveToColumn(int column) {
    pending_ += column == 1 ? std::string("\r") : csiCount(column, 'G');
}

}  // namespace greldock
