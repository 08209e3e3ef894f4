/*
 * Gives the local time to the second, followed by its offset from UTC in hours and minutes.
 */
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32_host.h"

namespace greldock {

std::string Win32Clock::timeStamp() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    TIME_ZONE_INFORMATION zone{};
    DWORD which = GetTimeZoneInformation(&zone);
    // Windows counts the bias from local time to UTC: -60 with a daylight bias of -60 makes the
    // offset 120, written +02:00.
    long bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    long offset = -bias;  // minutes east of UTC
    char sign = offset < 0 ? '-' : '+';
    // The sign is already kept, so -210 prints as -03:30 with no minus in either number.
    if (offset < 0)
        offset = -offset;
    char text[40] = "";
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02ld:%02ld", local.wYear,
                  local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, sign,
                  offset / 60, offset % 60);
    return text;
}

std::unique_ptr<HostClock> nativeClock() {
    return std::make_unique<Win32Clock>();
}

}  // namespace greldock
