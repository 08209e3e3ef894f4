#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace greldock {

// A moment as the local clock shows it, and how far that clock is ahead of UTC.
struct LocalTime {
    long long year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 60 in a leap second of a zone that counts them
    long offsetSeconds = 0;
};

// What decides the local time: the TZ setting and the directory its zone
// names are found in (TZDIR, else the system's). A zone file is read from the
// host; the rest is reckoned here rather than by the C library, whose time
// zone code and the parsers it brings were a tenth of greldock-door's file.
struct ZoneSetting {
    std::optional<std::string> tz;             // unset: the system's zone, /etc/localtime
    std::optional<std::string> zoneDirectory;  // unset: /usr/share/zoneinfo
};

// The local time at a moment (seconds since 1970 UTC) as the C library's
// localtime gives it for the same setting: a zone file named by TZ (a path, or
// a name under the zone directory, with or without a ':' before it), else a
// POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3" (with no dates given, the
// United States' rules), else UTC. An empty TZ is UTC.
LocalTime localTimeAt(long long moment, const ZoneSetting& setting);

// The same from the bytes of a zone file, for a moment after 1901; nothing
// when the bytes are not one.
std::optional<LocalTime> localTimeInZoneFile(long long moment, std::string_view bytes);

}  // namespace greldock
