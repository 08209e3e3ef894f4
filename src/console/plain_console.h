#pragma once

#include "console/console.h"
#include "console/console_color.h"

namespace greldock {

// The console when standard output is redirected: every byte of a text goes to
// standard output unchanged, except that a CR or an LF becomes CR LF; a line
// end is CR LF. No colour, cursor or escape sequence is written. A text that
// would run past the last column of a line already begun starts on a new line;
// nothing else wraps. A write that fails is dropped and the run goes on.
class PlainConsole final : public Console {
  public:
    explicit PlainConsole(HostProcess& process, int width = 80)
        : process_(process), width_(width) {}

    void setColor(std::int16_t foreground, std::int16_t background) override;
    void putText(std::string_view text) override;
    void putLine(std::string_view text) override;
    void finish() override {}

    const ConsoleColor& color() const { return color_; }
    // The column the next byte would stand in, counted from 1.
    int outColumn() const { return outColumn_; }

  private:
    void fitText(std::string_view text, std::string& bytes);
    void putBytes(std::string_view text, std::string& bytes);
    void putControlByte(unsigned char byte, std::string& bytes);

    HostProcess& process_;
    int width_;
    ConsoleColor color_;
    int outColumn_ = 1;
};

}  // namespace greldock
