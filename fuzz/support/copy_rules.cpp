/*
 * Works out in memory what a template copy should yield, one line per pass of the outer loop,
 * stopping at the first line that is too long.
 */
#include "copy_rules.h"

#include "textio/line_reader.h"

namespace greldock::fuzzing {

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char endOfFileByte = 26;

}  // namespace

ExpectedCopy expectedCopy(std::string_view templ) {
    templ = templ.substr(0, templ.find(endOfFileByte));
    ExpectedCopy expected;
    std::size_t at = 0;
    while (at < templ.size()) {
        std::string line;
        bool afterLineFeed = false;
        while (at < templ.size()) {
            char byte = templ[at++];
            // "a", LF, CR, "b", CR, LF gives one line: the first CR is kept as data.
            if (byte == carriageReturn && !afterLineFeed) {
                if (at < templ.size() && templ[at] == lineFeed)
                    ++at;
                break;
            }
            // A dropped NUL still clears the flag, so in LF NUL CR the CR ends the line.
            afterLineFeed = byte == lineFeed;
            if (byte != '\0')
                line += byte;
        }
        if (line.size() > maxLineLength) {
            expected.tooLong = true;
            return expected;
        }
        expected.bytes += line;
        expected.bytes += "\r\n";
        ++expected.lines;
    }
    return expected;
}

}  // namespace greldock::fuzzing
