#pragma once

#include <cstdint>

namespace greldock {

// A place on the screen, counted from 1. A column of the width + 1 stands for
// a full line: the visible cursor is then on the last column.
struct ScreenPosition {
    int row = 1;
    int column = 1;
};

// The size of a screen, the bottom row of its text window (the window always
// begins at row 1 and spans every column), and where the cursor stood when the
// program started.
struct ScreenLayout {
    int width = 80;
    int height = 25;
    int windowBottom = 24;
    ScreenPosition start;
};

// What the console's logic asks of a screen. The logic decides every position;
// a surface only carries it out, on a model of the PC screen or on a terminal.
class ScreenSurface {
  public:
    virtual ~ScreenSurface() = default;

    // The glyph of a byte in the cell at a position, in an attribute; the cursor
    // moves on past it.
    virtual void putGlyph(ScreenPosition at, unsigned char glyph, std::uint8_t attribute) = 0;
    // The cursor goes to column 1 of the row below (`newRow`), or, when it stood
    // on the window's bottom row (`scrolls`), the window scrolls up by one line
    // and its new bottom row is blank in the attribute.
    virtual void lineEnd(int newRow, bool scrolls, std::uint8_t attribute) = 0;
    // The window scrolls up by one line, the new bottom row blank in the
    // attribute; the cursor is set to `cursor`.
    virtual void scrollWindow(std::uint8_t attribute, ScreenPosition cursor) = 0;
    // The window is blanked in the attribute; the cursor goes to row 1, column 1.
    virtual void clearWindow(std::uint8_t attribute) = 0;
    // The cursor goes to row 1, column 1.
    virtual void homeCursor() = 0;
    // The cursor moves by one step of a cursor-control byte.
    virtual void moveCursor(ScreenPosition from, ScreenPosition to) = 0;
    virtual void sound() = 0;
    // The end of one console operation: whatever it put is shown now.
    virtual void flush() {}
    // The end of the run.
    virtual void finish() {}
};

}  // namespace greldock
