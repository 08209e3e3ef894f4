#include "records/run_config.h"

namespace greldock {

// Placeholder until the field reader lands.
RunConfig readRunConfig(ChannelTable&, int) { return {}; }

}  // namespace greldock
