#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace greldock {

// Host paths, names and values are UTF-8 in this layer, the same bytes on
// every host: Windows takes and gives UTF-16, and the conversion is made at
// the Win32 call, never through the ANSI code page. A name Windows allows but
// UTF-16 does not pair (a lone surrogate) keeps its own three-byte form, so
// that every name listed can be opened again. Only DOS names are code page
// 437 bytes, and they become host names through hostNameOfDosName.

// The UTF-16 form of host text (UTF-8); also the screen's glyphs for the
// console, which come as UTF-8.
std::wstring wideFromUtf8(std::string_view bytes);
// The host text (UTF-8) of UTF-16 from Windows.
std::string utf8FromWide(std::wstring_view text);
// The UTF-16 form of code page 437 bytes.
std::wstring wideFromPc(std::string_view bytes);
// The code page 437 form of UTF-16 text; nothing when a character has none.
std::optional<std::string> pcFromWide(std::wstring_view text);

}  // namespace greldock
