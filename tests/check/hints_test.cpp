// The hints: each known set-up mistake is explained where it explains the
// outcome, and a tree that is set up right gets none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "check/dry_run.h"
#include "check/report.h"
#include "check_support.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Puts one mistake into an otherwise healthy scratch tree, does a dry run over it and looks for
// set phrases in the hints that come back. The table from pitfalls() supplies the mistakes;
// EachPitfall builds a fresh tree for each row, calls the row's spoil function and only then runs
// the check, so the rows can't affect one another. The two plain tests at the end hold the other
// side: trees that must give no hint. The hints are joined into one text, so a phrase may come
// from any of them and their order doesn't matter.
std::string allHints(const CheckResult& result) {
    std::string text;
    for (const std::string& hint : result.hints) text += hint + "\n";
    return text;
}

// Replaces the tree's drop file, so it has to run after writeHealthyTree, which would otherwise
// write over it. The line end is a parameter because one pitfall needs the very same lines with a
// bare LF.
void withDropFileLines(const TempTree& tree, std::vector<std::string> lines,
                       const std::string& lineEnd = "\r\n") {
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines, lineEnd));
}

// Stands in a phrase for the host path of the tree's BBS directory.
const std::string bbsDirectory = "<BBS>";

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores; a name containing "Linked" also makes the test skip on
// Windows hosts. Every phrase has to be found, each on its own.
struct PitfallCase {
    std::string name;
    std::function<void(const TempTree&)> spoil;
    std::vector<std::string> phrases;
};

// GoogleTest finds this by argument-dependent look-up and prints the name for a failing row,
// instead of dumping the bytes of the struct.
void PrintTo(const PitfallCase& c, std::ostream* out) {
    *out << c.name;
}

// The rows are built before any tree exists, so a phrase that needs the host path carries the
// bbsDirectory marker, and each mistake is a function to be run later on the tree it is given.
std::vector<PitfallCase> pitfalls() {
    return {
        {"DropFileWithLfLineEnds",
         [](const TempTree& tree) { withDropFileLines(tree, dropFileLines(), "\n"); },
         {"TRIBBS.SYS has lines that end in LF only",
          "to the end of the file was read as that "
          "one field"}},
        {"ConfigurationWithLfLineEnds",
         [](const TempTree& tree) {
             tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\n10\nWELCOME.TXT\n");
         },
         {"GRELDOCK.CFG has lines that end in LF only"}},
        {"DropFileWithoutTheRipscripLine",
         [](const TempTree& tree) {
             std::vector<std::string> lines = dropFileLines();
             // Taking off the last line is what makes the count in the phrase 20 of 21.
             lines.pop_back();
             withDropFileLines(tree, lines);
         },
         {"TRIBBS.SYS holds only 20 of the 21 fields", "\"City, ST\"", "RIPscrip"}},
        {"LocationWithoutAComma",
         [](const TempTree& tree) {
             std::vector<std::string> lines = dropFileLines();
             // Index 8 is the location line. With no comma in it, the reader goes on into the
             // following line for the rest, which is why the phrase quotes the date "01/02/70".
             lines[8] = "SPRINGFIELD IL";
             withDropFileLines(tree, lines);
         },
         {"the location line \"SPRINGFIELD IL\" has no comma", "took the next line \"01/02/70\"",
          "every later field is shifted by one"}},
        {"BbsCodesInTheCallersName",
         [](const TempTree& tree) {
             std::vector<std::string> lines = dropFileLines();
             // The index counts from 0 and the hint from 1, so lines[1] is reported as field 2.
             // The value holds both @ and |, the two characters whose replacements the second
             // phrase spells out.
             lines[1] = "@CLS@SAMPLE|04";
             withDropFileLines(tree, lines);
         },
         {"field 2 (userName) \"@CLS@SAMPLE|04\" holds a byte that begins a BBS display code",
          "greldock-door, which writes them @ as *, | as !"}},
        {"ConfigurationOfTwoFields",
         [](const TempTree& tree) { tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\n"); },
         {"GRELDOCK.CFG holds only 2 of the 3 fields"}},
        {"DisplayDirectoryMissing",
         [](const TempTree& tree) { std::filesystem::remove_all(tree.path("BBS/DISPLAY")); },
         {"The directory C:\\BBS\\DISPLAY does not exist: nothing in " + bbsDirectory,
          "ends through DropFileTrap even though TRIBBS.SYS was read fine"}},
        {"DriveNotMapped",
         [](const TempTree& tree) {
             // Only the drive letter is wrong here; the directory name and the other two fields
             // stay usable, so the hint has to be about the drive.
             tree.writeFile("tribbs/greldock.cfg", "D:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
         },
         {"Drive D: is not mapped", "Set GRELDOCK_DRIVE_D"}},
        {"TemplateWithALongExtension",
         [](const TempTree& tree) {
             tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nwelcome.html\r\n");
             // The host file is renamed along with the configured name, so the two do match and
             // the four-letter extension is the one thing left to explain. Without the rename the
             // template would merely be missing, which gives no hint.
             std::filesystem::rename(tree.path("BBS/WELCOME.TXT"), tree.path("BBS/welcome.html"));
         },
         {"The template \"welcome.html\" matches the host file", "not a valid DOS name",
          "Rename the file to WELCOME.HTM"}},
        {"TemplateWithALongBase",
         [](const TempTree& tree) {
             // Here the extension is fine and the base is too long: 14 characters where 8.3 allows
             // 8. Cutting the extension can't help, so the advice differs from that of the row
             // above.
             tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWelcomeMessage.txt\r\n");
             std::filesystem::rename(tree.path("BBS/WELCOME.TXT"),
                                     tree.path("BBS/WelcomeMessage.txt"));
         },
         {"matches the host file", "Give the file an 8.3 name"}},
        {"ReadOnlyNoticeFile",
         [](const TempTree& tree) { chmod(tree.path("BBS/DISPLAY/1.BBS").c_str(), 0444); },
         {"1.BBS has no write permission bit"}},
        {"BbsPathWithATrailingBackslash",
         [](const TempTree& tree) {
             // The field already ends in a backslash and the file name is joined on with another,
             // which gives the doubled one in C:\BBS\\tribbs.sys.
             tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\\\r\n10\r\nWELCOME.TXT\r\n");
         },
         {"\"C:\\BBS\\\" in GRELDOCK.CFG ends in a backslash", "\"C:\\BBS\\\\tribbs.sys\""}},
        {"BbsPathAsALinuxPath",
         [](const TempTree& tree) {
             // The phrase shows what becomes of such a path: /srv/bbs gains the current drive and
             // upper case, then a backslash before the file name.
             tree.writeFile("tribbs/greldock.cfg", "/srv/bbs\r\n10\r\nWELCOME.TXT\r\n");
         },
         {"\"/srv/bbs\" in GRELDOCK.CFG is written as a Linux path", "C:/SRV/BBS\\TRIBBS.SYS"}},
        {"BbsPathRelative",
         [](const TempTree& tree) {
             tree.writeFile("tribbs/greldock.cfg", "BBBS\r\n10\r\nWELCOME.TXT\r\n");
         },
         {"\"BBBS\" in GRELDOCK.CFG is a relative path", "current directory C:\\"}},
        {"DoorSysInsteadOfTribbsSys",
         [](const TempTree& tree) {
             std::filesystem::rename(tree.path("BBS/TRIBBS.SYS"), tree.path("BBS/door.sys"));
         },
         {"door.sys is a drop file of another layout", "run greldock-door instead"}},
        {"Door32SysInsteadOfTribbsSys",
         [](const TempTree& tree) {
             std::filesystem::rename(tree.path("BBS/TRIBBS.SYS"), tree.path("BBS/DOOR32.SYS"));
         },
         {"DOOR32.SYS is a drop file of another layout"}},
        {"TemplateWithLfLineEnds",
         [](const TempTree& tree) { tree.writeFile("BBS/WELCOME.TXT", "Welcome!\nSoon.\n"); },
         {"WELCOME.TXT has lines that end in LF only", "copies the whole template as one line"}},
        {"UserOneAtTheUnvalidatedLevel",
         [](const TempTree& tree) {
             std::vector<std::string> lines = dropFileLines();
             // The first line is the user number. Display files are named after it, so user 1 gets
             // 1.BBS, the same file as the notice.
             lines[0] = "1";
             withDropFileLines(tree, lines);
         },
         {"The caller is user 1, and user 1's display file C:\\BBS\\DISPLAY\\1.BBS is the"
          " notice file itself",
          "validate that account first", "unvalidated level (10)"}},
        {"NoticeLinkedOutOfTheDrive",
         [](const TempTree& tree) {
             // The healthy tree already has a 1.BBS, and create_symlink throws when the name is
             // taken, so the file has to go first.
             std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
             std::filesystem::create_symlink("/dev/null", tree.path("BBS/DISPLAY/1.BBS"));
         },
         {"1.BBS is a link to /dev/null, outside the directory of drive C:"}},
        {"DisplayFileLinkedOutOfTheDrive",
         [](const TempTree& tree) {
             // Nothing is removed beforehand, so this relies on the healthy tree holding no
             // 57.BBS.
             std::filesystem::create_symlink("/dev/null", tree.path("BBS/DISPLAY/57.BBS"));
         },
         {"57.BBS is a link to /dev/null, outside the directory of drive C:"}},
    };
}

// An empty fixture: it only ties the parameter type to the suite, since each test makes its own
// tree.
class EachPitfall : public ::testing::TestWithParam<PitfallCase> {};

TEST_P(EachPitfall, IsExplained) {
    if (hostIsWindows && GetParam().name.find("Linked") != std::string::npos)
        GTEST_SKIP() << "Wine makes no symbolic links";
    TempTree tree;
    writeHealthyTree(tree);
    GetParam().spoil(tree);
    CheckResult result = dryRunOf(tree);
    std::string hints = allHints(result);
    // The phrase is taken by value because the marker in it may be replaced; the parameter itself
    // is const.
    for (std::string phrase : GetParam().phrases) {
        std::size_t placeholder = phrase.find(bbsDirectory);
        if (placeholder != std::string::npos) {
            // Turns "nothing in <BBS>" into the same words with this tree's real BBS path. Only
            // the first marker in a phrase is replaced.
            phrase.replace(placeholder, bbsDirectory.size(), tree.path("BBS"));
        }
        EXPECT_THAT(hints, HasSubstr(phrase));
    }
    // Hints must also reach the printed report, under their heading and as list items, not just
    // the result's own list.
    EXPECT_THAT(formatReport(result, false), HasSubstr("\nHints\n  - "));
}

INSTANTIATE_TEST_SUITE_P(Hints, EachPitfall, ::testing::ValuesIn(pitfalls()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// Guards against false alarms: a hint that fired on a healthy tree would show here, and its text
// is printed with the failure.
TEST(Hints, NoneForATreeSetUpRight) {
    TempTree tree;
    writeHealthyTree(tree);
    CheckResult result = dryRunOf(tree);
    EXPECT_TRUE(result.hints.empty()) << allHints(result);
    EXPECT_THAT(formatReport(result, false), Not(HasSubstr("Hints")));
}

TEST(Hints, NoneForAValidatedCallerOrATemplateThatIsSimplyMissing) {
    TempTree tree;
    writeHealthyTree(tree);
    // The healthy configuration's unvalidated level is 10, so 20 makes this caller a validated
    // one.
    withDropFileLines(tree, dropFileLines(20));
    CheckResult validated = dryRunOf(tree);
    EXPECT_TRUE(validated.hints.empty()) << allHints(validated);

    // Writes the healthy files again, so the second half starts without the drop file of the
    // first.
    writeHealthyTree(tree);
    std::filesystem::remove(tree.path("BBS/WELCOME.TXT"));
    tree.writeFile("BBS/welcome-message.txt", welcomeText);  // nothing that could be WELCOME.TXT
    CheckResult missing = dryRunOf(tree);
    EXPECT_TRUE(missing.hints.empty()) << allHints(missing);
}

}  // namespace
}  // namespace greldock::testing
