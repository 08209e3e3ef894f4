#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace greldock {

// Upper-cases ASCII letters only; every other byte, 128 to 255 included, stays.
// Inline: every name a run looks up passes through it a byte at a time.
inline char toDosUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string toDosUpper(std::string_view text);
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// Shapes one name of a path into an upper-case 8-plus-3 DOS name: a ninth base
// character starts the extension, extension characters after the third are
// dropped, and a trailing '.' with no extension is dropped as DOS drops it.
// Gives nothing for a name a DOS file name cannot be: an empty name, a byte
// below 32 or one of " + , : ; < = > [ ] |, a second '.', or a leading '.'.
// The names "." and ".." are the caller's to handle before shaping.
std::optional<std::string> shapeDosName(std::string_view name);

// The two bytes that part the names of a DOS path.
inline bool isDosSeparator(char c) {
    return c == '\\' || c == '/';
}

// Whether a name holds a DOS wildcard, * or ?, which no one file answers to.
bool holdsWildcard(std::string_view name);

// A host name that is a DOS name exactly as it stands, apart from case.
bool isDosName(std::string_view hostName);

}  // namespace greldock
