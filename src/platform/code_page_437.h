#pragma once

#include <optional>

namespace greldock {

// Code page 437, the PC's own character set, in which DOS names and texts are
// bytes.

// The glyph a PC screen shows for a byte; the control bytes show as pictures
// and byte 0 as a blank.
char32_t pcGlyph(unsigned char byte);
// The character a byte of a file name stands for: ASCII below 128, else the
// PC's character (byte 0x80 is U+00C7).
char32_t nameCharacter(unsigned char byte);
// The byte of a file name's character; nothing for a character that code page
// 437 does not have, or for a control character.
std::optional<unsigned char> nameByte(char32_t character);

}  // namespace greldock
