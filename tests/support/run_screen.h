#pragma once

// The bytes greldock shows on a redirected output: its banner and the lines of
// each exit.

#include <string>
#include <string_view>

#include "run/exits.h"

namespace greldock::testing {

// The banner follows the program's own texts; the exits' lines are spelled here.
inline const std::string bannerBytes = std::string(bannerTitle) + std::string(bannerCredit) +
                                       "\r\n" + std::string(bannerRights) + "\r\n";
inline const std::string configTrapLines =
    "\r\n\r\nGRELDOCK.CFG not found.\r\nConfiguration file must be named GRELDOCK.CFG\r\n";
inline const std::string dropFileTrapLines =
    "\r\n\r\nTRIBBS.SYS not found or corrupted.\r\nCaller likely dropped carrier.\r\n";
inline const std::string noUserLines = "\r\n\r\nNo users to process on this call.\r\n";

// The template's name goes into the lines exactly as it was read.
inline std::string templateTrapLines(std::string_view templateName) {
    const std::string name(templateName);
    return "\r\n\r\nNo " + name + " file found.\r\nMake sure the " + name +
           " file is in the same\r\ndirectory as GRELDOCK.EXE!\r\n";
}

}  // namespace greldock::testing
