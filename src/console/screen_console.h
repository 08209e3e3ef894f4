#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/console_color.h"
#include "console/screen_surface.h"

namespace greldock {

// The console on a screen: the colour in force, the cursor, the fit test, the
// wrap at the right edge, the line end and the control bytes. Every effect goes
// to a surface, the PC screen model or a terminal.
class ScreenConsole final : public Console {
  public:
    ScreenConsole(ScreenSurface& surface, const ScreenLayout& layout);

    void setColor(std::int16_t foreground, std::int16_t background) override;
    void putText(std::string_view text) override;
    void putLine(std::string_view text) override;
    void finish() override;

    std::uint8_t foreground() const { return color_.foreground(); }
    std::uint8_t background() const { return color_.background(); }
    std::uint8_t attribute() const { return color_.attribute(); }
    int row() const { return row_; }
    // width + 1 while the line is full.
    int column() const { return column_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int windowTop() const { return windowTop_; }
    int windowBottom() const { return windowBottom_; }

  private:
    void beginOutput();
    void fitText(std::string_view text);
    void putByte(unsigned char byte);
    void putGlyph(unsigned char glyph);
    void putTab();
    void lineEnd();
    void homeCursor();
    void clearWindow();
    void moveTo(int row, int column);
    void cursorRight();
    void cursorLeft();
    void cursorUp();
    void cursorDown();
    bool lineFull() const { return column_ > width_; }

    ScreenSurface& surface_;
    ConsoleColor color_;
    int width_;
    int height_;
    int windowTop_ = 1;
    int windowBottom_;
    int row_;
    int column_;
    // Set when the program started with the cursor below the text window: the
    // first output makes room for it by scrolling the window.
    bool startScrollPending_ = false;
};

}  // namespace greldock
