#pragma once

#include <chrono>
#include <string>

#include "platform/shared_directory.h"

namespace greldock {

// The node lock: an exclusive advisory lock on the bbsPath host directory,
// held from before the drop file is written until the run has ended, so that
// one node's drop file never feeds another node's run. Released when the
// descriptor is closed, and by the host when the process ends however it ends.
struct NodeLockAttempt {
    enum class Outcome { Held, TimedOut, Refused };
    Outcome outcome = Outcome::Refused;
    int descriptor = -1;  // Held: close it to release the lock
    int error = 0;        // Refused: the host's error
};

// Waits for the lock until it is had or the deadline has passed. A refusal
// other than "held by another" ends the attempt at once.
NodeLockAttempt takeNodeLock(SharedDirectory& directories, const std::string& directory,
                             std::chrono::steady_clock::time_point deadline);

}  // namespace greldock
