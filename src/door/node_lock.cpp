#include "door/node_lock.h"

#include <thread>

#include "platform/host_error.h"

namespace greldock {

namespace {

// A node holds the lock for a millisecond or two, so a waiting node tries
// again every millisecond: a try is three system calls, so even a long wait
// costs well under one per cent of a CPU. (Pauses that grow let the nodes
// that came last win, and made sixteen nodes take three times as long.)
constexpr std::chrono::milliseconds pause{1};

}  // namespace

NodeLockAttempt takeNodeLock(SharedDirectory& directories, const std::string& directory,
                             std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        HostResult locked = directories.lockDirectory(directory);
        if (locked.ok())
            return {NodeLockAttempt::Outcome::Held, static_cast<int>(locked.value), 0};
        if (!isLockHeld(locked.error))
            return {NodeLockAttempt::Outcome::Refused, -1, locked.error};
        if (std::chrono::steady_clock::now() >= deadline)
            return {NodeLockAttempt::Outcome::TimedOut, -1, 0};
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace greldock
