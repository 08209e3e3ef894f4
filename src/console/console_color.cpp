/*
 * Checks a colour pair and packs it into one attribute byte, kept beside the pair it came from.
 */
#include "console/console_color.h"

#include "failure/failure.h"

namespace greldock {

namespace {

constexpr std::uint8_t blinkBit = 128;

}  // namespace

std::uint8_t colorAttribute(std::uint8_t foreground, std::uint8_t background) {
    // Foreground 20 on background 9 gives 4 + 16 * 1 = 20, and blink makes it 148.
    unsigned attribute = (foreground & 15u) + 16u * (background & 7u);
    if (foreground >= 16)
        attribute += blinkBit;
    return static_cast<std::uint8_t>(attribute);
}

void ConsoleColor::set(std::int16_t foreground, std::int16_t background) {
    // Tested before anything is assigned, so a refused pair changes nothing.
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        raiseFailure(FailureNumber::IllegalFunctionCall);
    }
    foreground_ = static_cast<std::uint8_t>(foreground);
    background_ = static_cast<std::uint8_t>(background);
    attribute_ = colorAttribute(foreground_, background_);
}

}  // namespace greldock
