#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace greldock::fuzzing {

// What the template copy makes of a template, by the copy rules alone.
struct ExpectedCopy {
    std::string bytes;  // what the display file holds afterwards
    std::size_t lines = 0;
    bool tooLong = false;  // the copy stops at a line of more than 32,766 bytes
};

// The file ends at the first byte 26; a CR ends a line unless it follows an LF,
// an LF behind that CR goes with it, NUL bytes are left out, the end of the file
// ends the last line, and every line is written with CR LF.
ExpectedCopy expectedCopy(std::string_view templ);

}  // namespace greldock::fuzzing
