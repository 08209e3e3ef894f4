#pragma once

// A board on a scratch drive C: for the greldock-door tests: greldock's
// configuration, the template, the display directory, and a snapshot of the
// whole tree to tell that nothing changed.

#include <string>
#include <vector>

#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {

inline const std::string welcomeTemplate =
    "Welcome aboard.\r\nThe sysop will validate you soon.\r\n";

// bbsPath C:\BBS, the given unvalidated level, template WELCOME.TXT.
inline void writeBoard(const TempTree& tree, int unvalidatedLevel) {
    tree.writeFile("tribbs/greldock.cfg",
                   "C:\\BBS\r\n" + std::to_string(unvalidatedLevel) + "\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/WELCOME.TXT", welcomeTemplate);
    tree.makeDirectory("BBS/DISPLAY");
}

// The notice block a run writes, its values spelled as the block shows them.
struct NoticeValues {
    std::string userNumber, userName, alias, birthdate, level, cityAndState, phone, ansi, ripscrip,
        errorCorrecting, rtsUsed, node, baud;
};

inline std::string noticeOf(const NoticeValues& v) {
    return crlfLines({"@X0B========================================",
                      "",
                      "@X0BThis user was not validated...",
                      "",
                      "",
                      "@X0BUser #: " + v.userNumber,
                      "@X0BUser name: " + v.userName,
                      "@X0BAlias: " + v.alias,
                      "@X0BBirthdate: " + v.birthdate,
                      "@X0BSecurity Level: " + v.level,
                      "",
                      "@X0BCity & State: " + v.cityAndState,
                      "@X0BPhone: " + v.phone,
                      "",
                      "@X0BANSI? " + v.ansi,
                      "@X0BRipscrip? " + v.ripscrip,
                      "@X0BError correcting connection? " + v.errorCorrecting,
                      "@X0BRTS used? " + v.rtsUsed,
                      "@X0BNode: " + v.node,
                      "@X0BBaud: " + v.baud,
                      "",
                      "@PAUSE@"});
}

}  // namespace greldock::testing
