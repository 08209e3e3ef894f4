#pragma once

#include <memory>
#include <string>

namespace greldock {

// The time of day, which only greldock-door's screen log asks; a seam of its
// own, so that greldock links none of the host's time-zone code.
class HostClock {
  public:
    virtual ~HostClock() = default;
    // The local time now in ISO 8601 form with its offset from UTC,
    // "2025-03-01T14:05:09+01:00".
    virtual std::string timeStamp() = 0;
};

// The clock of the machine the program is built for.
std::unique_ptr<HostClock> nativeClock();

}  // namespace greldock
