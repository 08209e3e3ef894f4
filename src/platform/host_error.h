#pragma once

#include <string>

namespace greldock {

// What a caller above the platform layer may ask about a host error number,
// so that it compares no errno value and calls no C library for its text.
bool isAlreadyExists(int error);
// No entry of that name (ENOENT).
bool isNotFound(int error);
// A name on the path names a file rather than a directory (ENOTDIR).
bool isNotADirectory(int error);
// Another process kept the file locked (EWOULDBLOCK).
bool isLockHeld(int error);
// Two refusals POSIX has no number for but Windows has: a drive with no disk
// in it (ERROR_NOT_READY) and a letter that names no drive
// (ERROR_INVALID_DRIVE). The Windows layer reports them with these numbers,
// which lie above every errno value.
inline constexpr int driveNotReadyError = 10001;
inline constexpr int driveMissingError = 10002;
bool isDriveNotReady(int error);
bool isDriveMissing(int error);
// The host's own wording of the error: its C library's on POSIX, the
// system's message (FormatMessage) on Windows.
std::string hostErrorText(int error);

}  // namespace greldock
