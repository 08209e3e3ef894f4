#pragma once

#include <string>

#include "platform/host_clock.h"

namespace greldock::testing {

// A clock that always tells the same time, so that a screen log's first line
// can be spelled out in a test.
struct FixedClock final : HostClock {
    std::string time = "2025-03-01T14:05:09+01:00";
    std::string timeStamp() override { return time; }
};

}  // namespace greldock::testing
