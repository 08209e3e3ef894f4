#include <time.h>

#include <string>

#include "platform/posix_host.h"

namespace greldock {

std::string PosixClock::timeStamp() {
    time_t now = time(nullptr);
    tm local{};
    char text[40] = "";
    if (localtime_r(&now, &local) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
        return "an unknown time";
    std::string stamp(text);
    // strftime gives the offset as +0100; ISO 8601's extended form has +01:00.
    if (stamp.size() >= 5)
        stamp.insert(stamp.size() - 2, ":");
    return stamp;
}

std::unique_ptr<HostClock> nativeClock() {
    return std::make_unique<PosixClock>();
}

}  // namespace greldock
