/*
 * Turns the host's current time into local time with its UTC offset, such as
 * 2024-03-05T07:08:09+01:00, looking up TZ and TZDIR anew for each stamp.
 */
#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/posix_host.h"
#include "platform/posix_local_time.h"

namespace greldock {

namespace {

// An unset variable gives nothing, while one set to an empty text gives that text.
std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// A value already wide enough stays whole: at width 2, 7 gives 07 and 123 stays 123. The
// comparison keeps the unsigned subtraction from wrapping.
std::string padded(long long value, std::size_t width) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

}  // namespace

std::string PosixClock::timeStamp() {
    time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1))
        return "an unknown time";
    LocalTime local = localTimeAt(static_cast<long long>(now),
                                  {environmentValue("TZ"), environmentValue("TZDIR")});
    // The offset in whole minutes, its seconds dropped, as ISO 8601's +01:00.
    long minutes = (local.offsetSeconds < 0 ? -local.offsetSeconds : local.offsetSeconds) / 60;
    // The sign comes from the seconds, since the minutes are absolute: -12600 gives 210 minutes,
    // so -03:30.
    return padded(local.year, 4) + "-" + padded(local.month, 2) + "-" + padded(local.day, 2) + "T" +
           padded(local.hour, 2) + ":" + padded(local.minute, 2) + ":" + padded(local.second, 2) +
           (local.offsetSeconds < 0 ? "-" : "+") + padded(minutes / 60, 2) + ":" +
           padded(minutes % 60, 2);
}

std::unique_ptr<HostClock> nativeClock() {
    return std::make_unique<PosixClock>();
}

}  // namespace greldock
