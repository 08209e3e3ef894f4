#pragma once

#include <string>
#include <string_view>

namespace greldock {

// The directory part of a host path ("/" for a name in the root).
std::string hostDirectoryOf(const std::string& hostPath);
// The last name of a host path.
std::string hostNameOf(std::string_view hostPath);

}  // namespace greldock
