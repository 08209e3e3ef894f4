#pragma once

// A board on a scratch drive C: for the greldock-door tests: greldock's
// configuration, the template, the display directory, and a snapshot of the
// whole tree to tell that nothing changed.

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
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

// One entry of a tree as a test compares it: name, kind, size, bytes, mtime.
struct TreeEntry {
    std::string path;
    bool isDirectory = false;
    std::string content;
    long long modified = 0;  // nanoseconds
    bool operator==(const TreeEntry&) const = default;
};

inline std::vector<TreeEntry> snapshotOf(const TempTree& tree) {
    std::vector<TreeEntry> entries;
    for (const std::string& relative : tree.listAll()) {
        TreeEntry entry;
        entry.path = relative;
        namespace fs = std::filesystem;
        const fs::path path = tree.path(relative);
        const fs::file_status status = fs::symlink_status(path);
        entry.isDirectory = fs::is_directory(status);
        if (fs::is_regular_file(status))
            entry.content = tree.readFile(relative);
        std::error_code unknown;  // a link that leads nowhere has no time of its own
        entry.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             fs::last_write_time(path, unknown).time_since_epoch())
                             .count();
        entries.push_back(entry);
    }
    return entries;
}

inline void PrintTo(const TreeEntry& entry, std::ostream* out) {
    *out << entry.path << " (" << entry.content.size() << " bytes)";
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
