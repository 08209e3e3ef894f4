#pragma once

#include <string>
#include <string_view>

namespace greldock {

// The directory part of a host path ("/" for a name in the root).
std::string hostDirectoryOf(const std::string& hostPath);
// The last name of a host path.
std::string hostNameOf(std::string_view hostPath);
// Joins a host directory and a name with one '/'.
std::string joinHostPath(const std::string& directory, const std::string& name);
// Adds a name to a host path with one '/', in place.
void appendHostName(std::string& path, std::string_view name);
// Whether path is joinHostPath(directory, name), told without building it.
bool isJoinedHostPath(std::string_view path, std::string_view directory, std::string_view name);

}  // namespace greldock
