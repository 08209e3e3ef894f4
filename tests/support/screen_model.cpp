/*
 * Holds a text screen as one flat vector of cells and applies each console operation to it, so
 * that a test can read the glyphs, attributes and cursor back. Rows and columns count from 1. Cell
 * access goes through one range check that throws, while cursor positions go through one clamp
 * that pulls them back onto the screen.
 */
#include "support/screen_model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace greldock {

// The cells are sized from width_ and height_, so both must stay declared before cells_. A 0 by 0
// request gives 1 by 2.
ScreenModel::ScreenModel(int width, int height, ScreenPosition cursor)
    : width_(std::max(width, 1)),
      // A text window needs one row above the screen's last.
      height_(std::max(height, 2)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    placeCursor(cursor);
}

ScreenLayout ScreenModel::layout() const {
    return {width_, height_, windowBottom(), cursor_};
}

const ScreenCell& ScreenModel::cell(int row, int column) const {
    if (row < 1 || row > height_ || column < 1 || column > width_) {
        throw std::out_of_range("no such screen cell");
    }
    // At width 80, row 2 and column 3 give 1 * 80 + 2 = 82.
    const auto index = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(column - 1);
    return cells_[index];
}

ScreenCell& ScreenModel::at(int row, int column) {
    return const_cast<ScreenCell&>(std::as_const(*this).cell(row, column));
}

void ScreenModel::setCell(int row, int column, ScreenCell value) {
    at(row, column) = value;
}

std::string ScreenModel::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= width_; ++column) {
        text += static_cast<char>(cell(row, column).glyph);
    }
    return text;
}

void ScreenModel::putGlyph(ScreenPosition position, unsigned char glyph, std::uint8_t attribute) {
    at(position.row, position.column) = {glyph, attribute};
    // Past the last column the clamp turns 81 into 80, so no line wraps here.
    placeCursor({position.row, position.column + 1});
}

void ScreenModel::lineEnd(int newRow, bool scrolls, std::uint8_t attribute) {
    if (scrolls)
        scrollWindow(attribute, {newRow, 1});
    placeCursor({newRow, 1});
}

void ScreenModel::scrollWindow(std::uint8_t attribute, ScreenPosition cursor) {
    // Goes from the top down, so that a row is copied up before it is overwritten. At height 25,
    // row 24 is then blanked and row 25 stays.
    for (int row = 1; row < windowBottom(); ++row) {
        for (int column = 1; column <= width_; ++column) at(row, column) = at(row + 1, column);
    }
    blankRow(windowBottom(), attribute);
    placeCursor(cursor);
}

void ScreenModel::clearWindow(std::uint8_t attribute) {
    for (int row = 1; row <= windowBottom(); ++row) blankRow(row, attribute);
    homeCursor();
}

void ScreenModel::homeCursor() {
    placeCursor({1, 1});
}

void ScreenModel::moveCursor(ScreenPosition, ScreenPosition to) {
    placeCursor(to);
}

void ScreenModel::blankRow(int row, std::uint8_t attribute) {
    for (int column = 1; column <= width_; ++column) at(row, column) = {' ', attribute};
}

void ScreenModel::placeCursor(ScreenPosition position) {
    cursor_ = {std::clamp(position.row, 1, height_), std::clamp(position.column, 1, width_)};
}

}  // namespace greldock
