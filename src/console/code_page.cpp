/*
 * Looks up the code point of a byte's glyph and encodes it as UTF-8.
 */
#include "console/code_page.h"

#include "platform/code_page_437.h"

namespace greldock {

namespace {

std::string utf8(char32_t point) {
    std::string bytes;
    if (point < 0x80) {
        bytes += static_cast<char>(point);
    } else if (point < 0x800) {
        bytes += static_cast<char>(0xC0 | (point >> 6));
        bytes += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        // Three bytes reach up to U+FFFF, enough for code page 437: U+2588 becomes E2 96 88.
        bytes += static_cast<char>(0xE0 | (point >> 12));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (point & 0x3F));
    }
    return bytes;
}

}  // namespace

std::string glyphUtf8(unsigned char byte) {
    return utf8(pcGlyph(byte));
}

}  // namespace greldock
