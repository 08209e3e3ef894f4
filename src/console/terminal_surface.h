#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/screen_surface.h"
#include "platform/host_process.h"

namespace greldock {

// The PC screen shown on a terminal through ANSI (ECMA-48) sequences. The text
// window is the whole terminal, which scrolls by itself at a line feed on its
// bottom row; keeping a row out would take a scroll region that outlives the run.
// Colours go out as SGR only when a cell or a scrolled-in row needs them; cursor
// moves and clears only answer the control bytes of a text. What one console
// operation puts is written out at its end, so that anything the process writes
// to standard output afterwards comes after it.
class TerminalSurface final : public ScreenSurface {
  public:
    explicit TerminalSurface(HostProcess& process, TerminalSize size);

    // The cursor's row cannot be read from a terminal without reading from it,
    // so it is taken to be the bottom row, where a shell's cursor sits once the
    // screen has filled, and column 1, where a shell leaves it after a command
    // line. A wrong guess of the row only lets the terminal stop a cursor move
    // at its top edge a little early; an absolute move puts it right again.
    ScreenLayout layout() const;

    void putGlyph(ScreenPosition at, unsigned char glyph, std::uint8_t attribute) override;
    void lineEnd(int newRow, bool scrolls, std::uint8_t attribute) override;
    void scrollWindow(std::uint8_t attribute, ScreenPosition cursor) override;
    void clearWindow(std::uint8_t attribute) override;
    void homeCursor() override;
    void moveCursor(ScreenPosition from, ScreenPosition to) override;
    void sound() override;
    void flush() override;
    // Sends SGR 0 once, so the shell's prompt after the run is in its own colours.
    void finish() override;

  private:
    void showAttribute(std::uint8_t attribute);
    void moveToColumn(int column);

    HostProcess& process_;
    TerminalSize size_;
    std::string pending_;
    // What the terminal draws in now; nothing is known before the first SGR.
    std::optional<std::uint8_t> shownAttribute_;
    bool finished_ = false;
};

// The SGR sequence for a PC attribute: blink, foreground and background.
std::string sgrForAttribute(std::uint8_t attribute);

}  // namespace greldock
