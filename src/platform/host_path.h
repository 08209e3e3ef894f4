#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace greldock {

// The character this host writes between the names of a path: '/' on POSIX,
// '\' on Windows.
extern const char hostSeparator;
// Whether a character stands between names of a host path (Windows takes '/'
// as well as its own '\').
bool isHostSeparator(char c);
// The length of the root a host path begins with ("/", "C:\", "\\server\share\"),
// 0 for a path that needs a working directory.
std::size_t hostRootLength(std::string_view hostPath);
// Whether two host paths name the same place as the host compares names:
// exactly on POSIX, ignoring ASCII case and the kind of separator on Windows.
bool sameHostPath(std::string_view a, std::string_view b);
// A host path as the host tells paths apart, for finding one among others:
// the path itself on POSIX, upper case with '\' only on Windows.
std::string hostPathKey(std::string_view hostPath);

// What an absolute host path looks like, for a message that refuses another:
// "it must begin with /" on POSIX.
std::string_view absoluteHostPathRule();
// Whether a host path names its place without a working directory.
bool isAbsoluteHostPath(std::string_view hostPath);
// Whether path is root itself or lies below it.
bool hostRootHolds(std::string_view root, std::string_view path);
// An absolute host directory as a drive's root: no separator at its end
// unless it is a root of the host itself ("/", "C:\"), and on Windows '\' only.
std::string normalizedHostRoot(std::string root);

// A DOS name (code page 437 bytes) as this host spells it in a path: the
// bytes themselves on POSIX, their characters in UTF-8 on Windows.
std::string hostNameOfDosName(std::string_view dosName);
// The DOS name bytes a host name stands for, the other way round; nothing on
// Windows for a name with a character that code page 437 lacks.
std::optional<std::string> dosNameOfHostName(std::string_view hostName);

// The directory part of a host path (the root itself for a name in the root).
std::string hostDirectoryOf(const std::string& hostPath);
// The last name of a host path.
std::string hostNameOf(std::string_view hostPath);
// Joins a host directory and a name with one separator.
std::string joinHostPath(const std::string& directory, const std::string& name);
// Adds a name to a host path with one separator, in place.
void appendHostName(std::string& path, std::string_view name);
// Whether path is joinHostPath(directory, name), told without building it.
bool isJoinedHostPath(std::string_view path, std::string_view directory, std::string_view name);

}  // namespace greldock
