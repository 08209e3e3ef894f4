#pragma once

#include <cstdint>

namespace greldock {

// greldock's exit statuses: every end of a run gives the first, even a trap
// exit, so only a failure no trap takes is told apart.
inline constexpr std::uint8_t greldockEndStatus = 0;
inline constexpr std::uint8_t greldockUntrappedStatus = 255;

}  // namespace greldock
