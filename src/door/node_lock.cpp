/*
 * Tries once, up to the deadline, to lock the directory and sorts the answer: Held hands the open
 * descriptor to the caller, TimedOut carries neither, Refused keeps the host's error.
 */
#include "door/node_lock.h"

#include "platform/host_error.h"

namespace greldock {

NodeLockAttempt takeNodeLock(SharedDirectory& directories, const std::string& directory,
                             std::chrono::steady_clock::time_point deadline) {
    HostResult locked = directories.lockDirectory(directory, deadline);
    if (locked.ok())
        return {NodeLockAttempt::Outcome::Held, static_cast<int>(locked.value), 0};
    if (isLockHeld(locked.error))
        return {NodeLockAttempt::Outcome::TimedOut, -1, 0};
    return {NodeLockAttempt::Outcome::Refused, -1, locked.error};
}

}  // namespace greldock
