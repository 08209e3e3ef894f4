#pragma once

#include "records/caller_info.h"
#include "textio/channel_table.h"

namespace greldock {

// Writes the 22-line notice block about an unvalidated caller to an Output channel.
void writeNotice(ChannelTable& channels, int channel, const CallerInfo& caller);

}  // namespace greldock
