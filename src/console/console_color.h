#pragma once

#include <cstdint>

namespace greldock {

// The colour in force: what the next text is written in. Starts as light grey
// on black, attribute 7, the colour of a freshly booted PC screen.
class ConsoleColor {
  public:
    std::uint8_t foreground() const { return foreground_; }
    std::uint8_t background() const { return background_; }
    std::uint8_t attribute() const { return attribute_; }

    // Raises 5 "Illegal function call" for a foreground outside 0..31 or a
    // background outside 0..15; the colour in force then stays as it was.
    void set(std::int16_t foreground, std::int16_t background);

  private:
    std::uint8_t foreground_ = 7;
    std::uint8_t background_ = 0;
    std::uint8_t attribute_ = 7;
};

// The screen attribute of a colour pair: the low four bits of the foreground,
// the low three of the background above them, and the blink bit for a
// foreground of 16 or more. Backgrounds 8 to 15 therefore show as 0 to 7.
std::uint8_t colorAttribute(std::uint8_t foreground, std::uint8_t background);

}  // namespace greldock
