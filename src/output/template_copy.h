#pragma once

#include <string_view>

#include "textio/channel_table.h"

namespace greldock {

// The caller's display file lies directly in the display directory, so a user
// number that holds a separator is refused with 64 "Bad file name".
void checkUserNumber(std::string_view userNumber);

// Copies the template on an Input channel line by line to an Output channel,
// until nothing is left to read. Both channels stay open.
void copyTemplate(ChannelTable& channels, int templateChannel, int displayChannel);

}  // namespace greldock
