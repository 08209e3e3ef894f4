/*
 * Builds filler text of CR LF lines whose letters shift by one from line to line.
 */
#include "bench_support.h"

#include <algorithm>

namespace greldock::bench {

std::string textOfLines(std::size_t size, std::size_t lineLength) {
    std::string text;
    text.reserve(size);
    std::size_t lineNumber = 0;
    while (text.size() < size) {
        std::size_t length = std::min(lineLength, size - text.size());
        // Fewer than two bytes cannot hold CR LF: size 81 with length 80 ends in a single x.
        if (length < 2) {
            text.append(length, 'x');
            break;
        }
        for (std::size_t i = 0; i + 2 < length; ++i) {
            text += static_cast<char>('A' + (lineNumber + i) % 26);
        }
        text += "\r\n";
        ++lineNumber;
    }
    return text;
}

}  // namespace greldock::bench
