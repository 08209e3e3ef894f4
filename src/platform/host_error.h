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
// The host's own wording of the error, as its C library gives it.
std::string hostErrorText(int error);

}  // namespace greldock
