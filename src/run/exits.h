#pragma once

#include <string_view>

#include "console/console.h"
#include "run/trap.h"

namespace greldock {

inline constexpr std::string_view bannerTitle = "GRELDOCK.EXE v1.03";
// 30 bytes: it fits on the title's screen row.
inline constexpr std::string_view bannerCredit = " by the GRELDOCK contributors.";
inline constexpr std::string_view bannerRights = "      Free software; copy it to every sysop";

void showBanner(Console& console);

// Writes an exit's lines: two empty lines in the colour in force, then each
// message line in light red. The template's name goes in exactly as read.
void showTrapExit(Console& console, Trap trap, std::string_view templateName);
void showNoUserExit(Console& console);

}  // namespace greldock
