/*
 * Converts text between UTF-16 and two byte forms, code page 437 and UTF-8, one character at a
 * time. The code page pair maps each byte to one character through the name tables, and its way
 * back can fail. The UTF-8 pair passes through whole code points: surrogate pairs are joined
 * before encoding and split again after decoding.
 */
#include "platform/win32_text.h"

#include "platform/code_page_437.h"

namespace greldock {

namespace {

void appendUtf16(std::wstring& text, char32_t character) {
    if (character < 0x10000) {
        text += static_cast<wchar_t>(character);
        return;
    }
    // Beyond 16 bits the offset from 0x10000 is split into two halves of ten bits: 0x1F600 leaves
    // 0xF600, which gives 0xD83D and 0xDE00.
    character -= 0x10000;
    text += static_cast<wchar_t>(0xD800 + (character >> 10));
    text += static_cast<wchar_t>(0xDC00 + (character & 0x3FF));
}

// A lone surrogate is written as if it were a character, in three bytes.
void appendUtf8(std::string& bytes, char32_t character) {
    auto add = [&](char32_t value) { bytes += static_cast<char>(value); };
    if (character < 0x80) {
        add(character);
    } else if (character < 0x800) {
        // The lead byte holds the high bits and each later byte six more: 0xE9 becomes 0xC3 0xA9.
        add(0xC0 | (character >> 6));
        add(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        add(0xE0 | (character >> 12));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    } else {
        add(0xF0 | (character >> 18));
        add(0x80 | ((character >> 12) & 0x3F));
        add(0x80 | ((character >> 6) & 0x3F));
        add(0x80 | (character & 0x3F));
    }
}

std::optional<unsigned char> byteOrControl(wchar_t unit) {
    // A control character in a name or value has no picture to stand for, but
    // it is still the byte itself.
    if (unit < 32)
        return static_cast<unsigned char>(unit);
    return nameByte(static_cast<char32_t>(unit));
}

}  // namespace

std::wstring wideFromPc(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    // The cast comes first because a plain char may be signed, and a byte above 127 would then
    // arrive as a negative number.
    for (char byte : bytes) appendUtf16(text, nameCharacter(static_cast<unsigned char>(byte)));
    return text;
}

std::optional<std::string> pcFromWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t unit : text) {
        std::optional<unsigned char> byte = byteOrControl(unit);
        // One unit without a byte fails the whole text, so a caller never gets a shortened name.
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string utf8FromWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t character = text[at];
        // The length test keeps a high surrogate in last place from reading past the end; it is
        // then encoded alone.
        bool paired = character >= 0xD800 && character <= 0xDBFF && at + 1 < text.size() &&
                      text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        if (paired) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        }
        appendUtf8(bytes, character);
    }
    return bytes;
}

std::wstring wideFromUtf8(std::string_view bytes) {
    std::wstring text;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text is dropped, and what came before it is
        // returned.
        if (at + length > bytes.size())
            break;
        char32_t character = length == 1   ? lead
                             : length == 2 ? lead & 0x1Fu
                             : length == 3 ? lead & 0x0Fu
                                           : lead & 0x07u;
        for (std::size_t i = 1; i < length; ++i)
            character = (character << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3Fu);
        appendUtf16(text, character);
        at += length;
    }
    return text;
}

}  // namespace greldock
