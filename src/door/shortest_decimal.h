#pragma once

#include <string>

namespace greldock {

// A float widened to a double, written in the fewest digits that read back as
// that double: the digits nearest the value where several are as short, the
// even one on an exact tie, plain or with an exponent (1e+30) whichever is
// shorter, plain on a tie, and a whole number spelled out exactly; "-0" for
// negative zero. These are the bytes std::to_chars gives for the double, made
// without its tables, which would add a tenth to what the door maps of its
// own file on every run. The value must be finite.
std::string shortestDecimal(float value);

}  // namespace greldock
