// User numbers and template names that try to reach outside the display
// directory or the drive: the built program runs on a BBS tree inside a larger
// tree of sentinel files, and nothing outside the display directory may be
// created or changed, whatever the run ends with.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

namespace fs = std::filesystem;

const std::string welcomeTemplate = "Welcome, new caller.\r\nPlease wait for validation.\r\n";
const std::string driveRootX = "SENTINEL X AT THE ROOT OF DRIVE C:\r\n";
const char* const displayDirectory = "drive/BBS/DISPLAY";

// Files a run might reach by climbing out or by naming a device; every one must
// be left as it is. The drive is drive/, the BBS directory drive/BBS.
void writeSentinels(const TempTree& tree) {
    tree.writeFile("SENTINEL.TXT", "OUTSIDE THE DRIVE\r\n");
    tree.writeFile("x", "OUTSIDE THE DRIVE, x\r\n");
    tree.writeFile("X.BBS", "OUTSIDE THE DRIVE, X.BBS\r\n");
    tree.writeFile("x.bbs", "OUTSIDE THE DRIVE, x.bbs\r\n");
    tree.writeFile("CON.BBS", "OUTSIDE THE DRIVE, CON.BBS\r\n");
    tree.writeFile("etc/x", "OUTSIDE THE DRIVE, etc/x\r\n");
    tree.writeFile("etc/X.BBS", "OUTSIDE THE DRIVE, etc/X.BBS\r\n");
    tree.writeFile("drive/X", driveRootX);
    tree.writeFile("drive/X.BBS", "DRIVE ROOT X.BBS\r\n");
    tree.writeFile("drive/CON.BBS", "DRIVE ROOT CON.BBS\r\n");
    tree.writeFile("drive/BBS/X.BBS", "BBS X.BBS\r\n");
    tree.writeFile("drive/BBS/CON.BBS", "BBS CON.BBS\r\n");
    tree.writeFile("drive/BBS/57.BBS", "BBS 57.BBS\r\n");
}

// Every entry outside the display directory, with the bytes of each file.
std::map<std::string, std::string> outsideTheDisplayDirectory(const TempTree& tree) {
    std::map<std::string, std::string> entries;
    const std::string display = displayDirectory;
    for (const std::string& name : tree.listAll()) {
        if (name == display || name.rfind(display + "/", 0) == 0)
            continue;
        fs::file_status status = fs::symlink_status(tree.path(name));
        entries[name] = fs::is_regular_file(status) ? tree.readFile(name) : "<not a file>";
    }
    return entries;
}

std::set<std::string> displayDirectoryNames(const TempTree& tree) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path(displayDirectory)))
        names.insert(entry.path().filename().string());
    return names;
}

enum class Field { UserNumber, TemplateName };

struct HostileCase {
    std::string name;
    Field field;
    std::string raw;  // the field as it stands in its file
    // The display file the run writes, with what it holds; none when the run
    // ends in the template's exit.
    std::optional<std::pair<std::string, std::string>> written;
    std::string templateNameAsRead = "WELCOME.TXT";  // for the exit's lines
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<HostileCase> hostileCases() {
    using F = Field;
    using Written = std::pair<std::string, std::string>;
    const std::string longName(200, 'A');
    return {
        // A separator in a user number is refused before anything is opened.
        {"UserClimbsTwice", F::UserNumber, "..\\..\\x", std::nullopt},
        {"UserClimbsFarAboveTheRoot", F::UserNumber, "..\\..\\..\\..\\..\\..\\..\\..\\x",
         std::nullopt},
        {"UserNamesTheDriveRoot", F::UserNumber, "\\X", std::nullopt},
        {"UserHostPath", F::UserNumber, "/etc/x", std::nullopt},
        {"UserDotDot", F::UserNumber, "..", std::nullopt},
        {"UserDot", F::UserNumber, ".", std::nullopt},
        {"UserWithDrive", F::UserNumber, "C:X", std::nullopt},
        {"UserWildcard", F::UserNumber, "5*", std::nullopt},
        {"UserControlByte", F::UserNumber,
         "5\x01"
         "7",
         std::nullopt},
        {"UserEscapeSequence", F::UserNumber, "\x1b[2J", std::nullopt},
        {"User200Characters", F::UserNumber, longName, std::nullopt},
        {"UserQuotedWithCrLf", F::UserNumber, "\"5\r\n7\"", std::nullopt},
        {"UserQuotedClimb", F::UserNumber, "\"..\\..\\x\"", std::nullopt},
        // A device name is a plain file name here, and it stays in the display directory.
        {"UserCon", F::UserNumber, "CON", Written{"CON.BBS", welcomeTemplate}},
        {"UserNul", F::UserNumber, "nul", Written{"NUL.BBS", welcomeTemplate}},
        {"UserAux", F::UserNumber, "AUX", Written{"AUX.BBS", welcomeTemplate}},
        {"UserLpt1", F::UserNumber, "LPT1", Written{"LPT1.BBS", welcomeTemplate}},
        // The template is only read; a name that climbs out of the drive is refused.
        {"TemplateClimbsOutOfTheDrive", F::TemplateName, "..\\..\\x", std::nullopt, "..\\..\\x"},
        {"TemplateClimbsFromTheRoot", F::TemplateName, "\\..\\x", std::nullopt, "\\..\\x"},
        {"TemplateHostPath", F::TemplateName, "/etc/x", std::nullopt, "/etc/x"},
        {"TemplateDotDot", F::TemplateName, "..", std::nullopt, ".."},
        {"TemplateWithDrive", F::TemplateName, "C:\\..\\x", std::nullopt, "C:\\..\\x"},
        {"TemplateCon", F::TemplateName, "CON", std::nullopt, "CON"},
        {"TemplateNul", F::TemplateName, "NUL", std::nullopt, "NUL"},
        {"TemplateControlByte", F::TemplateName, "\x01X", std::nullopt, "\x01X"},
        {"Template200Characters", F::TemplateName, longName, std::nullopt, longName},
        {"TemplateNamesTheNoticeFile", F::TemplateName, "DISPLAY\\1.BBS", std::nullopt,
         "DISPLAY\\1.BBS"},
        // Climbing within the drive reads a file there, which is the sysop's choice.
        {"TemplateClimbsToTheDriveRoot", F::TemplateName, "..\\X", Written{"57.BBS", driveRootX}},
    };
}

class HostileName : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileName, ChangesNothingOutsideTheDisplayDirectory) {
    const HostileCase& c = GetParam();
    TempTree tree;
    writeSentinels(tree);
    std::string templateName = c.field == Field::TemplateName ? c.raw : "WELCOME.TXT";
    tree.writeFile("drive/TRIBBS/GRELDOCK.CFG", "C:\\BBS\r\n10\r\n" + templateName + "\r\n");
    tree.writeFile("drive/BBS/TRIBBS.SYS",
                   sampleDropFile({.userNumber = c.field == Field::UserNumber ? c.raw : "57"}));
    tree.writeFile("drive/BBS/WELCOME.TXT", welcomeTemplate);
    tree.writeFile("drive/BBS/DISPLAY/README.TXT", "display files of the callers\r\n");
    std::map<std::string, std::string> before = outsideTheDisplayDirectory(tree);

    ProgramRun run = runProgram(tree.path("drive"));

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(outsideTheDisplayDirectory(tree), before);
    std::set<std::string> expectedNames = {"1.BBS", "README.TXT"};
    if (c.written) {
        EXPECT_EQ(run.output, bannerBytes);
        expectedNames.insert(c.written->first);
        EXPECT_EQ(tree.readFile(std::string(displayDirectory) + "/" + c.written->first),
                  c.written->second);
    } else {
        EXPECT_EQ(run.output, bannerBytes + templateTrapLines(c.templateNameAsRead));
    }
    EXPECT_EQ(displayDirectoryNames(tree), expectedNames);
    EXPECT_EQ(tree.readFile(std::string(displayDirectory) + "/README.TXT"),
              "display files of the callers\r\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, HostileName, ::testing::ValuesIn(hostileCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// A file to be written whose name is a link to a missing file outside the
// drive: the run must not make that file, and fails in the stage under way.
TEST(LinkThatLeadsNowhere, CreatesNothingWhereItPoints) {
    struct Case {
        std::string linkName;
        std::string screenAfterBanner;
    };
    for (const Case& c :
         {Case{"1.BBS", dropFileTrapLines}, Case{"57.BBS", templateTrapLines("WELCOME.TXT")}}) {
        SCOPED_TRACE(c.linkName);
        TempTree tree;
        writeSentinels(tree);
        tree.writeFile("drive/TRIBBS/GRELDOCK.CFG", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
        tree.writeFile("drive/BBS/TRIBBS.SYS", sampleDropFile());
        tree.writeFile("drive/BBS/WELCOME.TXT", welcomeTemplate);
        tree.makeDirectory(displayDirectory);
        fs::create_symlink(tree.path("PLANTED.BBS"),
                           tree.path(std::string(displayDirectory) + "/" + c.linkName));
        std::map<std::string, std::string> before = outsideTheDisplayDirectory(tree);

        ProgramRun run = runProgram(tree.path("drive"));

        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, bannerBytes + c.screenAfterBanner);
        EXPECT_FALSE(tree.exists("PLANTED.BBS"));
        EXPECT_EQ(outsideTheDisplayDirectory(tree), before);
    }
}

}  // namespace
}  // namespace greldock::testing
