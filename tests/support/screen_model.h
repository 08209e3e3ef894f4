#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_surface.h"

namespace greldock {

// One character cell of the PC text screen.
struct ScreenCell {
    unsigned char glyph = ' ';
    std::uint8_t attribute = 7;
};

// The PC text screen in memory: character and attribute cells, the cursor and
// the speaker. The text window is every row but the last, which is never
// written or scrolled. It shows what the console's logic did, cell by cell.
class ScreenModel final : public ScreenSurface {
  public:
    // A blank screen in light grey on black, the cursor where the program finds it.
    explicit ScreenModel(int width = 80, int height = 25, ScreenPosition cursor = {});

    ScreenLayout layout() const;

    int width() const { return width_; }
    int height() const { return height_; }
    const ScreenCell& cell(int row, int column) const;
    void setCell(int row, int column, ScreenCell value);
    // The glyphs of a row, every column.
    std::string rowText(int row) const;
    // The visible cursor; on a full line it stays on the last column.
    ScreenPosition cursor() const { return cursor_; }
    int bells() const { return bells_; }

    void putGlyph(ScreenPosition position, unsigned char glyph, std::uint8_t attribute) override;
    void lineEnd(int newRow, bool scrolls, std::uint8_t attribute) override;
    void scrollWindow(std::uint8_t attribute, ScreenPosition cursor) override;
    void clearWindow(std::uint8_t attribute) override;
    void homeCursor() override;
    void moveCursor(ScreenPosition from, ScreenPosition to) override;
    void sound() override { ++bells_; }

  private:
    ScreenCell& at(int row, int column);
    int windowBottom() const { return height_ - 1; }
    void blankRow(int row, std::uint8_t attribute);
    void placeCursor(ScreenPosition position);

    int width_;
    int height_;
    std::vector<ScreenCell> cells_;
    ScreenPosition cursor_;
    int bells_ = 0;
};

}  // namespace greldock
