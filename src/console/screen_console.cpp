#include "console/screen_console.h"

#include <algorithm>

#include "platform/text_bytes.h"

namespace greldock {

namespace {

constexpr unsigned char bell = 7;
constexpr unsigned char tab = 9;
constexpr unsigned char home = 11;
constexpr unsigned char formFeed = 12;
constexpr unsigned char cursorRightByte = 28;
constexpr unsigned char cursorLeftByte = 29;
constexpr unsigned char cursorUpByte = 30;
constexpr unsigned char cursorDownByte = 31;
constexpr int tabWidth = 8;

}  // namespace

ScreenConsole::ScreenConsole(ScreenSurface& surface, const ScreenLayout& layout)
    : surface_(surface),
      width_(std::max(layout.width, 1)),
      height_(std::max(layout.height, 1)),
      windowBottom_(std::clamp(layout.windowBottom, 1, height_)),
      row_(std::clamp(layout.start.row, 1, height_)),
      column_(std::clamp(layout.start.column, 1, width_)) {
    if (row_ > windowBottom_) {
        row_ = windowBottom_;
        startScrollPending_ = true;
    }
}

void ScreenConsole::setColor(std::int16_t foreground, std::int16_t background) {
    // The scroll comes before the new colour, so the row it brings in is blank
    // in the colour the program started with.
    beginOutput();
    color_.set(foreground, background);
    surface_.flush();
}

void ScreenConsole::putText(std::string_view text) {
    if (!text.empty()) {
        beginOutput();
        fitText(text);
        for (char byte : text) putByte(static_cast<unsigned char>(byte));
    }
    surface_.flush();
}

void ScreenConsole::putLine(std::string_view text) {
    beginOutput();
    fitText(text);
    for (char byte : text) putByte(static_cast<unsigned char>(byte));
    lineEnd();
    surface_.flush();
}

void ScreenConsole::finish() {
    surface_.flush();
    surface_.finish();
}

void ScreenConsole::beginOutput() {
    if (!startScrollPending_)
        return;
    startScrollPending_ = false;
    surface_.scrollWindow(color_.attribute(), {row_, column_});
}

// A text that does not fit in what is left of a line already begun starts on a
// new row; a text longer than a whole row starts at column 1 and wraps.
void ScreenConsole::fitText(std::string_view text) {
    int room = width_ - column_ + 1;
    if (static_cast<int>(text.size()) > room && column_ != 1)
        lineEnd();
}

void ScreenConsole::putByte(unsigned char byte) {
    switch (byte) {
        case bell:
            surface_.sound();
            return;
        case tab:
            putTab();
            return;
        case lineFeed:
        case carriageReturn:
            lineEnd();
            return;
        case home:
            homeCursor();
            return;
        case formFeed:
            clearWindow();
            return;
        case cursorRightByte:
            cursorRight();
            return;
        case cursorLeftByte:
            cursorLeft();
            return;
        case cursorUpByte:
            cursorUp();
            return;
        case cursorDownByte:
            cursorDown();
            return;
        default:
            putGlyph(byte);
            return;
    }
}

void ScreenConsole::putGlyph(unsigned char glyph) {
    if (lineFull())
        lineEnd();
    surface_.putGlyph({row_, column_}, glyph, color_.attribute());
    ++column_;
}

// Blanks up to the next tab stop, at least one. A tab stop past the right edge
// is not followed onto the next row: the tab ends with the line full.
void ScreenConsole::putTab() {
    do {
        putGlyph(' ');
    } while (!lineFull() && (column_ - 1) % tabWidth != 0);
}

void ScreenConsole::lineEnd() {
    column_ = 1;
    bool scrolls = row_ >= windowBottom_;
    if (!scrolls)
        ++row_;
    surface_.lineEnd(row_, scrolls, color_.attribute());
}

void ScreenConsole::homeCursor() {
    row_ = windowTop_;
    column_ = 1;
    surface_.homeCursor();
}

void ScreenConsole::clearWindow() {
    row_ = windowTop_;
    column_ = 1;
    surface_.clearWindow(color_.attribute());
}

void ScreenConsole::moveTo(int row, int column) {
    ScreenPosition from{row_, column_};
    row_ = row;
    column_ = column;
    surface_.moveCursor(from, {row_, column_});
}

// A full line counts as standing on the last column.
void ScreenConsole::cursorRight() {
    if (column_ < width_) {
        moveTo(row_, column_ + 1);
    } else if (row_ < windowBottom_) {
        moveTo(row_ + 1, 1);
    }
}

void ScreenConsole::cursorLeft() {
    if (column_ > 1) {
        moveTo(row_, column_ - 1);
    } else if (row_ > windowTop_) {
        moveTo(row_ - 1, width_);
    }
}

void ScreenConsole::cursorUp() {
    if (row_ > windowTop_)
        moveTo(row_ - 1, column_);
}

void ScreenConsole::cursorDown() {
    if (row_ < windowBottom_)
        moveTo(row_ + 1, column_);
}

}  // namespace greldock
