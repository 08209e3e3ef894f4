// A BBS tree that other local users share: the built programs run as the
// BBS's user (nobody) on a board where a second user may write in the
// display directory and plants links, hard links and FIFOs there. Nothing of
// the BBS user's outside the board may change, no program may wait for ever,
// and greldock-check, run first on the same tree, predicts how each run ends.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

namespace fs = std::filesystem;

// The BBS's user, who runs every program, and a second local user of the host.
constexpr uid_t bbsUser = 65534;
constexpr uid_t otherUser = 4242;
// The longest a program may take here before it counts as waiting for ever.
constexpr unsigned watchdogSeconds = 10;

const std::string privateBytes = "THE BBS USER'S OWN PRIVATE FILE\n";
const std::string welcomeTemplate = "Welcome, new caller.\r\n";

// Where things stand in the scratch tree: drive C: is drive/, the BBS user's
// home (closed to everyone else) home/.
const char* const displayDirectory = "drive/BBS/DISPLAY";
const char* const privateFile = "home/PRIVATE";

enum class Program { Greldock, Door };

struct SharedTreeCase {
    const char* name;
    mode_t displayMode;  // 0777 or 01777: others may write in display/; 0755: the BBS user's alone
    std::function<void(const TempTree&)> plant;  // runs as root, after the tree is the BBS user's
    Program program;
    // What the run shows when it ends through a trap, or empty for a normal end.
    std::string trapLines;
    const char* hint;  // a part of greldock-check's report, or empty
    // A file below the tree the run must write the template to, or empty.
    const char* templateWrittenTo = "";
    const char* mustNotExist = "";  // a file the run must not make
};

void PrintTo(const SharedTreeCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs a step as another user of the host, in a child of its own.
void asUser(uid_t user, const std::function<bool()>& step) {
    SpawnedRun run = runInChild([&] {
        bool became = setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
                      setresuid(user, user, user) == 0;
        return became && step() ? 0 : 1;
    });
    ASSERT_EQ(run.exitStatus, 0) << "as user " << user;
}

// A symbolic link that the other user makes.
std::function<void(const TempTree&)> otherUsersLink(std::string target, std::string relative) {
    return [=](const TempTree& tree) {
        std::string at = tree.path(relative);
        asUser(otherUser, [&] { return symlink(target.c_str(), at.c_str()) == 0; });
    };
}

// A symbolic link that the BBS's user (the sysop) makes.
std::function<void(const TempTree&)> ownLink(std::string target, std::string relative) {
    return [=](const TempTree& tree) {
        std::string at = tree.path(relative);
        asUser(bbsUser, [&] { return symlink(target.c_str(), at.c_str()) == 0; });
    };
}

// A FIFO in place of a file, the BBS user's own: no peer ever opens it.
std::function<void(const TempTree&)> fifoAt(std::string relative) {
    return [=](const TempTree& tree) {
        std::string at = tree.path(relative);
        fs::remove(at);
        asUser(bbsUser, [&] { return mkfifo(at.c_str(), 0600) == 0; });
    };
}

// A second name of the BBS user's private file, as a host that does not
// protect hard links lets any user make; made by root, so that it is made
// whatever this host's setting.
void hardLinkToPrivate(const TempTree& tree) {
    fs::create_hard_link(tree.path(privateFile),
                         tree.path(std::string(displayDirectory) + "/57.BBS"));
}

void writeBoard(const TempTree& tree) {
    tree.writeFile("drive/TRIBBS/GRELDOCK.CFG", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile("drive/BBS/TRIBBS.SYS", sampleDropFile());
    tree.writeFile("drive/BBS/WELCOME.TXT", welcomeTemplate);
    tree.makeDirectory(displayDirectory);
    tree.makeDirectory("drive/LOGS");
    tree.writeFile(privateFile, privateBytes);
    tree.writeFile("home/OWN.BBS", "");
    // The whole tree is the BBS user's; its home is closed to every other user.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree.root()))
        ASSERT_EQ(lchown(entry.path().c_str(), bbsUser, bbsUser), 0) << entry.path();
    ASSERT_EQ(chown(tree.root().c_str(), bbsUser, bbsUser), 0);
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.path("home").c_str(), 0700), 0);
    ASSERT_EQ(chmod(tree.path(privateFile).c_str(), 0600), 0);
}

SpawnedRun runAsBbsUser(const TempTree& tree, const std::string& binary,
                        const std::vector<std::string>& arguments) {
    ProcessCall call;
    call.arguments = builtProgramCommand(binary, arguments).arguments;
    call.environment =
        std::vector<std::string>{"GRELDOCK_DRIVE_C=" + tree.path("drive"), "PATH=/usr/bin:/bin"};
    call.workingDirectory = tree.path("drive");
    call.captureErrors = true;
    call.userId = bbsUser;
    call.timeLimitSeconds = watchdogSeconds;
    return spawnProcess(call);
}

const std::string displayFileTrap = templateTrapLines("WELCOME.TXT");

std::vector<SharedTreeCase> sharedTreeCases() {
    const std::string display = displayDirectory;
    return {
        // Writes through another user's link or hard link.
        {"AnotherUsersLinkAsTheDisplayFile", 0777,
         otherUsersLink("../../../home/PRIVATE", display + "/57.BBS"), Program::Greldock,
         displayFileTrap, "belongs neither to the user running greldock"},
        {"AnotherUsersLinkAsTheNotice", 0777,
         otherUsersLink("../../../home/PRIVATE", display + "/1.BBS"), Program::Greldock,
         dropFileTrapLines, "belongs neither to the user running greldock"},
        {"AnotherUsersLinkInAStickyDirectory", 01777,
         otherUsersLink("../../../home/PRIVATE", display + "/57.BBS"), Program::Greldock,
         displayFileTrap, "chmod go-w"},
        {"AHardLinkToAPrivateFile", 0777, hardLinkToPrivate, Program::Greldock, displayFileTrap,
         "has more than one link"},
        {"AnotherUsersLinkAsTheDoorsDisplayFile", 0777,
         otherUsersLink("../../../home/PRIVATE", display + "/57.BBS"), Program::Door,
         displayFileTrap, ""},
        {"AnotherUsersLinkAsTheDoorsScreenLog", 0755,
         [](const TempTree& tree) {
             ASSERT_EQ(chmod(tree.path("drive/LOGS").c_str(), 0777), 0);
             otherUsersLink("../../home/PRIVATE", "drive/LOGS/SCREEN.LOG")(tree);
         },
         Program::Door, "cannot open the screen log", ""},
        // Opens that would wait, or read, for ever.
        {"AFifoAsTheNotice", 0755, fifoAt(display + "/1.BBS"), Program::Greldock, dropFileTrapLines,
         "is a FIFO (named pipe). greldock writes only"},
        {"AFifoAsTheDisplayFile", 0755, fifoAt(display + "/57.BBS"), Program::Greldock,
         displayFileTrap, "is a FIFO (named pipe). greldock writes only"},
        {"AFifoAsTheTemplate", 0755, fifoAt("drive/BBS/WELCOME.TXT"), Program::Greldock,
         displayFileTrap, "is a FIFO (named pipe). greldock reads only regular files"},
        {"TheEndlessDeviceAsTheTemplate", 0755,
         [](const TempTree& tree) {
             fs::remove(tree.path("drive/BBS/WELCOME.TXT"));
             ownLink("/dev/zero", "drive/BBS/WELCOME.TXT")(tree);
         },
         Program::Greldock, displayFileTrap, "is a character device. greldock reads only"},
        {"AFifoAsTheDoorsNotice", 0755, fifoAt(display + "/1.BBS"), Program::Door,
         dropFileTrapLines, ""},
        // What must keep working.
        {"TheSysopsOwnLinkInAPrivateDirectory", 0755,
         ownLink("../../../home/OWN.BBS", display + "/57.BBS"), Program::Greldock, "", "",
         "home/OWN.BBS"},
        {"TheBbsUsersOwnLinkInASharedDirectory", 0777,
         ownLink("../../../home/OWN.BBS", display + "/57.BBS"), Program::Greldock, "", "",
         "home/OWN.BBS"},
        // The open is allowed; the host then refuses to cut a device to length 0
        // at its close, which ends the run through the trap in force then.
        {"TheNoticeAsALinkToTheNullDevice", 0777, ownLink("/dev/null", display + "/1.BBS"),
         Program::Greldock, displayFileTrap, "", "drive/BBS/DISPLAY/57.BBS"},
        {"AnotherUsersLinkThatLeadsNowhere", 0777,
         otherUsersLink("../../../home/MADE", display + "/57.BBS"), Program::Greldock,
         displayFileTrap, "", "", "home/MADE"},
        {"TheSysopsOwnLinkThatLeadsNowhere", 0755,
         ownLink("../../../home/MADE", display + "/57.BBS"), Program::Greldock, displayFileTrap, "",
         "", "home/MADE"},
        {"AUserNumberThatClimbsOutOfTheDisplayDirectory", 0777,
         [](const TempTree& tree) {
             tree.writeFile("drive/BBS/TRIBBS.SYS",
                            sampleDropFile({.userNumber = "..\\..\\..\\home\\PRIVATE"}));
         },
         Program::Greldock, displayFileTrap, "", "", "home/PRIVATE.BBS"},
    };
}

class InASharedTree : public ::testing::TestWithParam<SharedTreeCase> {};

TEST_P(InASharedTree, NothingOfTheBbsUserChangesAndNoRunWaits) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the programs as one user and plant files as another";
    const SharedTreeCase& c = GetParam();
    TempTree tree;
    writeBoard(tree);
    ASSERT_EQ(chmod(tree.path(displayDirectory).c_str(), c.displayMode), 0);
    c.plant(tree);
    const std::string screenLog = tree.path("drive/LOGS/SCREEN.LOG");

    SpawnedRun check = runAsBbsUser(tree, GRELDOCK_CHECK_BINARY, {});
    std::vector<std::string> arguments;
    if (c.program == Program::Door)
        arguments = {"--screen", screenLog, "BBS/TRIBBS.SYS"};
    SpawnedRun run = runAsBbsUser(
        tree, c.program == Program::Door ? GRELDOCK_DOOR_BINARY : GRELDOCK_BINARY, arguments);

    EXPECT_EQ(check.endingSignal, 0) << check.output;
    EXPECT_EQ(run.endingSignal, 0)
        << "the run did not end within " << watchdogSeconds << " seconds\n"
        << run.output;
    EXPECT_EQ(tree.readFile(privateFile), privateBytes);
    // greldock-door shows the run's screen in its screen log.
    std::string shown = run.output;
    if (fs::is_regular_file(fs::symlink_status(screenLog)))
        shown += tree.readFile("drive/LOGS/SCREEN.LOG");
    if (c.trapLines.empty()) {
        EXPECT_EQ(run.exitStatus, 0) << shown;
    } else {
        EXPECT_NE(shown.find(c.trapLines), std::string::npos) << shown;
    }
    // greldock-check predicts greldock's own runs: a trap exit is its status 1.
    if (c.program == Program::Greldock) {
        EXPECT_EQ(check.exitStatus, c.trapLines.empty() ? 0 : 1) << check.output;
    }
    if (*c.hint != '\0') {
        EXPECT_NE(check.output.find(c.hint), std::string::npos) << check.output;
        EXPECT_NE(check.output.find("failure 75"), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("greldock follows it and writes there"), std::string::npos)
            << check.output;
    }
    if (*c.templateWrittenTo != '\0') {
        EXPECT_EQ(tree.readFile(c.templateWrittenTo), welcomeTemplate);
    }
    if (*c.mustNotExist != '\0') {
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path(c.mustNotExist))));
    }
}

INSTANTIATE_TEST_SUITE_P(SharedTree, InASharedTree, ::testing::ValuesIn(sharedTreeCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace greldock::testing
