#include "platform/win32_text.h"

#include "platform/code_page_437.h"

namespace greldock {

namespace {

void appendUtf16(std::wstring& text, char32_t character) {
    if (character < 0x10000) {
        text += static_cast<wchar_t>(character);
        return;
    }
    character -= 0x10000;
    text += static_cast<wchar_t>(0xD800 + (character >> 10));
    text += static_cast<wchar_t>(0xDC00 + (character & 0x3FF));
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
    for (char byte : bytes) appendUtf16(text, nameCharacter(static_cast<unsigned char>(byte)));
    return text;
}

std::optional<std::string> pcFromWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t unit : text) {
        std::optional<unsigned char> byte = byteOrControl(unit);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string pcFromWideOrMarked(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t unit : text) {
        // A surrogate pair is one character: one mark for it.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;
        bytes += static_cast<char>(byteOrControl(unit).value_or('?'));
    }
    return bytes;
}

std::wstring wideFromUtf8(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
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
