#pragma once

#include <cstdint>
#include <string>

#include "textio/channel_table.h"

namespace greldock {

// A number's text: a sign position (a blank unless negative), the digits and
// one blank behind them, so that a number written behind a label stands apart.
std::string formatInt16(std::int16_t value);
// At most 7 significant digits; fixed notation while it needs no more than 7
// places on either side of the point, E notation beyond.
std::string formatFloat32(float value);

// The number as the notice shows it, without the sign position's blank and the
// blank behind: "-1.5", "1.5". Whatever reports a number asks for this text, so
// that it never strays from what a run writes.
std::string plainInt16(std::int16_t value);
std::string plainFloat32(float value);

// Append the number's text to an Output channel, with the checks of writeText.
void writeInt16(ChannelTable& channels, int channel, std::int16_t value);
void writeFloat32(ChannelTable& channels, int channel, float value);

}  // namespace greldock
