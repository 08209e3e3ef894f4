#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace greldock {

// Host paths and names are code page 437 bytes in this layer, as DOS spelled
// them; Windows takes and gives UTF-16. Never through the ANSI code page.

// The UTF-16 form of code page 437 bytes.
std::wstring wideFromPc(std::string_view bytes);
// The code page 437 form of UTF-16 text; nothing when a character has none.
std::optional<std::string> pcFromWide(std::wstring_view text);
// The same, with '?' for a character code page 437 lacks: a value shown or
// compared, where a name that no file can bear is the right outcome.
std::string pcFromWideOrMarked(std::wstring_view text);
// UTF-16 of UTF-8 text, for the console (the screen's glyphs come as UTF-8).
std::wstring wideFromUtf8(std::string_view bytes);

}  // namespace greldock
