#include "door/node_lock.h"

#include <cerrno>
#include <thread>

namespace greldock {

namespace {

// Short enough that a waiting node starts soon after the one before it ends,
// long enough that sixteen waiting nodes cost no CPU to speak of.
constexpr std::chrono::milliseconds pollInterval{2};

}  // namespace

NodeLockAttempt takeNodeLock(HostFiles& files, const std::string& directory,
                             std::chrono::seconds wait, const LockClock& clock) {
    const auto deadline = clock.now() + wait;
    for (;;) {
        HostResult locked = files.lockDirectory(directory);
        if (locked.ok())
            return {NodeLockAttempt::Outcome::Held, static_cast<int>(locked.value), 0};
        if (locked.error != EWOULDBLOCK)
            return {NodeLockAttempt::Outcome::Refused, -1, locked.error};
        if (clock.now() >= deadline)
            return {NodeLockAttempt::Outcome::TimedOut, -1, 0};
        if (clock.sleep)
            clock.sleep(pollInterval);
        else
            std::this_thread::sleep_for(pollInterval);
    }
}

}  // namespace greldock
