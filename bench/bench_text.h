#pragma once

#include <cstddef>
#include <string>

namespace greldock::bench {

// Lines of the given length (CR LF included) filling exactly the given size;
// the last line is shorter when the size is not a multiple of the length.
std::string textOfLines(std::size_t size, std::size_t lineLength);

}  // namespace greldock::bench
