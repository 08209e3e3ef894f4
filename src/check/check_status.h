#pragma once

#include "door/door_status.h"

namespace greldock {

// greldock-check's exit statuses: a run's ending and a wrong argument give
// greldock-door's statuses for them (0, 1, 2, 3), so a script reads both
// tools alike; the check's own follow.
inline constexpr int usageStatus = doorWrongArgument;
inline constexpr int couldNotLookStatus = 4;  // a question the check asked went unanswered
inline constexpr int stoppedStatus = 5;       // the run would write past the ceiling
// greldock-door would refuse the drop file, or fail to put the classic form in
// place, and end with doorDropFileRefused: nothing written, greldock not run.
inline constexpr int doorRefusesStatus = 6;

}  // namespace greldock
