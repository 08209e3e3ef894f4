#include "records/caller_info.h"

namespace greldock {

// Placeholder until the field reader lands.
CallerInfo readCallerInfo(ChannelTable&, int) { return {}; }

}  // namespace greldock
