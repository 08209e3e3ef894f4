#pragma once

namespace greldock {

// The bytes that shape a DOS text file: its line ends, the NUL that a line
// leaves out, and byte 26, which ends the text before the end of the file.
inline constexpr unsigned char carriageReturn = 13;
inline constexpr unsigned char lineFeed = 10;
inline constexpr unsigned char nul = 0;
inline constexpr unsigned char endOfFileByte = 26;

}  // namespace greldock
