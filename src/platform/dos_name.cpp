/*
 * Tests and shapes file names by the 8-plus-3 rules of DOS, folding the case of ASCII letters
 * only. shapeDosName refuses or cuts a name in one pass, and isDosName runs it on a host name and
 * accepts only a result that lost nothing. Wildcards pass the shaping, so holdsWildcard has to be
 * asked separately.
 */
#include "platform/dos_name.h"

#include <algorithm>

namespace greldock {

namespace {

bool isForbiddenInName(unsigned char c) {
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return c < 32;
    }
}

}  // namespace

std::string toDosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = toDosUpper(c);
    return upper;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this std::equal reads as many bytes of b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return toDosUpper(x) == toDosUpper(y);
           });
}

std::optional<std::string> shapeDosName(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return std::nullopt;
    // Eight characters, a point and three: built in place, since every name
    // of every path a run opens passes through here.
    char shaped[12];
    std::size_t length = 0;
    bool inExtension = false;
    int baseLength = 0;
    int extensionLength = 0;
    for (char c : name) {
        if (isForbiddenInName(static_cast<unsigned char>(c)))
            return std::nullopt;
        if (c == '.') {
            if (inExtension)
                return std::nullopt;
            inExtension = true;
            shaped[length++] = '.';
            continue;
        }
        // A ninth base character brings its own point, so LONGFILENAME gives LONGFILE.NAM, while
        // LONGFILEN.TXT reaches its written point with the extension already begun and is refused.
        if (!inExtension && baseLength == 8) {
            inExtension = true;
            shaped[length++] = '.';
        }
        if (!inExtension) {
            shaped[length++] = toDosUpper(c);
            ++baseLength;
        } else if (extensionLength++ < 3) {
            shaped[length++] = toDosUpper(c);
        }
    }
    // At least one byte is stored by now, since an empty name and a leading point were refused
    // above.
    if (shaped[length - 1] == '.')
        --length;
    return std::string(shaped, length);
}

bool holdsWildcard(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

bool isDosName(std::string_view hostName) {
    if (holdsWildcard(hostName))
        return false;
    // For example, readme.text shapes to README.TEX, which differs from README.TEXT, so it is no
    // DOS name.
    std::optional<std::string> shaped = shapeDosName(hostName);
    return shaped && *shaped == toDosUpper(hostName);
}

}  // namespace greldock
