#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// What the display directory holds before the run.
enum class Display {
    Missing,
    Empty,
    OldNotice,  // 1.bbs, in lower case, with an old notice in it
};

// A run on a drive C: whose configuration names C:\BBS and level 10, with the
// sample caller's drop file as the case has it, or none.
struct DropFileCase {
    std::string name;
    std::optional<std::string> dropFile;
    Display display;
    std::string exitLines;  // what follows the banner
    // The files the display directory holds afterwards, with their bytes.
    std::vector<std::pair<std::string, std::string>> displayAfter;
};

const std::string oldNotice = "an old notice\r\n";

std::vector<DropFileCase> dropFileCases() {
    return {
        {"another level empties the notice file and takes the no-user exit",
         sampleDropFile({.level = "20"}),
         Display::OldNotice,
         noUserLines,
         {{"1.bbs", ""}}},
        {"another level creates a missing notice file empty, with its DOS name",
         sampleDropFile({.level = "20"}),
         Display::Empty,
         noUserLines,
         {{"1.BBS", ""}}},
        {"a missing drop file leaves the notice file untouched",
         std::nullopt,
         Display::OldNotice,
         dropFileTrapLines,
         {{"1.bbs", oldNotice}}},
        {"a short drop file leaves the notice file empty",
         sampleDropFile({}, 20),
         Display::OldNotice,
         dropFileTrapLines,
         {{"1.bbs", ""}}},
        {"a level beyond 16 bits takes the drop-file trap",
         sampleDropFile({.level = "40000"}),
         Display::Empty,
         dropFileTrapLines,
         {{"1.BBS", ""}}},
        {"a missing display directory takes the drop-file trap and makes none",
         sampleDropFile({.level = "10"}),
         Display::Missing,
         dropFileTrapLines,
         {}},
    };
}

// Every entry the tree should hold afterwards: the board's own files, the drop
// file if there was one, and the display directory's files.
std::vector<std::string> entriesAfter(const DropFileCase& item) {
    std::vector<std::string> entries = {"BBS", "BBS/WELCOME.TXT", "tribbs", "tribbs/greldock.cfg"};
    if (item.dropFile)
        entries.push_back("BBS/TRIBBS.SYS");
    if (item.display != Display::Missing)
        entries.push_back("BBS/display");
    for (const auto& [name, bytes] : item.displayAfter) entries.push_back("BBS/display/" + name);
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(DropFileRun, EndsAsTheDropFileAndTheLevelSay) {
    for (const DropFileCase& item : dropFileCases()) {
        SCOPED_TRACE(item.name);
        TempTree tree;
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
        tree.writeFile("BBS/WELCOME.TXT", "Welcome\r\n");
        if (item.dropFile)
            tree.writeFile("BBS/TRIBBS.SYS", *item.dropFile);
        if (item.display == Display::Empty)
            tree.makeDirectory("BBS/display");
        if (item.display == Display::OldNotice)
            tree.writeFile("BBS/display/1.bbs", oldNotice);

        ProgramRun run = runProgram(tree.root());
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, bannerBytes + item.exitLines);
        EXPECT_EQ(tree.listAll(), entriesAfter(item));
        for (const auto& [name, bytes] : item.displayAfter) {
            EXPECT_EQ(tree.readFile("BBS/display/" + name), bytes) << name;
        }
    }
}

}  // namespace
}  // namespace greldock::testing
