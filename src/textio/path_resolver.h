#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/drive_table.h"

namespace greldock {

inline constexpr std::size_t maxFullPathLength = 129;

// Turns a DOS path text into its full path: drive letter and ':', the current
// directory in front of a relative path, ASCII letters in upper case, every name
// shaped to 8-plus-3, "." and ".." taken out. Separators stay as written.
// Raises 68 "Device unavailable" for a drive that does not exist and
// 64 "Bad file name" for anything a DOS path cannot hold.
std::string resolvePath(std::string_view text, const DriveTable& drives);

}  // namespace greldock
