#pragma once

#include <string>

namespace greldock {

// The glyph a PC screen shows for a byte (code page 437), as UTF-8 for a
// terminal. Every byte has a printable glyph, so no byte of a text can act as
// a terminal command; byte 0 shows as a blank, as on the PC.
std::string glyphUtf8(unsigned char byte);

}  // namespace greldock
