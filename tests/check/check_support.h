#pragma once

// Trees and tools shared by the tests of the dry run: a BBS tree that is set up
// right, and a snapshot of a tree to prove that nothing on disk changed.

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "check/dry_run.h"
#include "entry_snapshot.h"
#include "real_host.h"
#include "real_questions.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {

inline const std::string healthyConfig = "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n";
inline const std::string oldNotice = "OLD NOTICE FROM AN EARLIER CALL\r\n";
inline const std::string welcomeText = "Welcome!\r\nThe sysop will validate you soon.\r\n";

// The drop file's lines for a caller at the given level, in the usual layout.
inline std::vector<std::string> dropFileLines(int level = 10) {
    return usualLayoutDropLines({.level = std::to_string(level)});
}

inline std::string joinLines(const std::vector<std::string>& lines,
                             const std::string& lineEnd = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

// A tree in which greldock reports caller 57 and copies its template.
inline void writeHealthyTree(const TempTree& tree) {
    tree.writeFile("tribbs/greldock.cfg", healthyConfig);
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(dropFileLines()));
    tree.writeFile("BBS/WELCOME.TXT", welcomeText);
    tree.writeFile("BBS/DISPLAY/1.BBS", oldNotice);
}

// A copy of a tree, for a real run beside the dry run.
// Entry by entry, since MinGW's std::filesystem::copy refuses a directory
// that exists already, such as the top of the copy.
inline void copyTree(const TempTree& from, const TempTree& to) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(from.root())) {
        const fs::path target = fs::path(to.root()) / fs::relative(entry.path(), from.root());
        if (entry.is_directory())
            fs::create_directories(target);
        else
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

// The dry run on a tree that is drive C: and the working directory.
inline CheckResult dryRunOf(const TempTree& tree) {
    RealFiles posix;
    TreeFiles host(posix, tree.root());
    RealQuestions questions;
    DryRun dryRun(host, host.environment(), questions);
    return dryRun.run();
}

}  // namespace greldock::testing
