#include "output/notice.h"

namespace greldock {

// Placeholder until number output lands.
void writeNotice(ChannelTable&, int, const CallerInfo&) {}

}  // namespace greldock
