#pragma once

#include "run/run_observer.h"

namespace greldock {

// greldock-door's exit statuses. A run that ends tells how it ended, more
// finely than greldock's own status does, and the door's own stops follow.
inline constexpr int normalEndStatus = 0;  // a normal end, or no user to process
inline constexpr int trapExitStatus = 1;
inline constexpr int doorWrongArgument = 2;
inline constexpr int untrappedFailureStatus = 3;
inline constexpr int doorDropFileRefused = 4;  // nothing written, greldock not run
inline constexpr int doorLockTimedOut = 5;     // nothing written, greldock not run

// The status for how a run ended: 0, 1 or 3.
int statusForEnding(RunEnding ending);

}  // namespace greldock
