// greldock-door in this process, on the real host files through a seam that
// can fail any call: each call that puts the drop file in place failed in
// turn leaves TRIBBS.SYS old or new, never partial, and no temporary file; a
// huge drop file is read only as far as its lines go.

#include "door/door_run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "door_helpers.h"
#include "platform/posix_host.h"
#include "support/child_process.h"
#include "support/door_board.h"
#include "support/door_forms.h"
#include "support/faulty_directory.h"
#include "support/faulty_environment.h"
#include "support/faulty_files.h"
#include "support/fixed_clock.h"
#include "support/recording_process.h"
#include "support/run_screen.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

const std::string oldDropFile = crlfLines(usualLayoutDropLines());
const std::string oldNotice = "THE NOTICE OF AN EARLIER CALL\r\n";

// A board with the drop file and notice of an earlier call, and a DOOR32.SYS
// for this one.
// The tree's host files, with one path whose open for reading the host
// refuses; the opens for reading and the listings are counted by path.
struct BoardFiles : TreeFiles {
    using TreeFiles::TreeFiles;
    HostResult openForReading(const std::string& path) override {
        ++opened[path];
        if (path == refusedPath)
            return HostResult::failure(EACCES);
        return TreeFiles::openForReading(path);
    }
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override {
        ++listed[path];
        return TreeFiles::listDirectory(path, names);
    }
    std::string refusedPath;
    std::map<std::string, int> opened;
    std::map<std::string, int> listed;
};

struct DoorBoard {
    TempTree tree;
    TempTree logs;
    PosixFiles host;
    BoardFiles files{host, tree.root()};
    PosixSharedDirectory directories;
    FaultyFiles faults{files};
    FaultyEnvironment faultyEnvironment{files.environment(), faults.plan()};
    FaultyDirectory faultyDirectories{directories, faults.plan()};
    RecordingProcess process;
    FixedClock clock;
    std::vector<std::string> messages;
    DoorOptions options;

    explicit DoorBoard(int unvalidatedLevel = 20) {
        writeBoard(tree, unvalidatedLevel);
        tree.writeFile("BBS/TRIBBS.SYS", oldDropFile);
        tree.writeFile("BBS/DISPLAY/1.BBS", oldNotice);
        tree.writeFile("node1/door32.sys", crlf(door32Lines));
        options.dropFile = tree.path("node1/door32.sys");
        options.screenPath = logs.path("screen.log");
    }

    int run() {
        DoorHost doorHost{faults,
                          faultyEnvironment,
                          faultyDirectories,
                          process,
                          clock,
                          [this](std::string_view line) { messages.emplace_back(line); }};
        return runDoor(doorHost, options);
    }

    // greldock-door's own lines: those meant for standard error, then those
    // in the screen log, each without its prefix and ending in LF.
    std::string allMessages() const {
        std::string text;
        for (const std::string& line : messages) text += line + "\n";
        std::string log = logs.exists("screen.log") ? logs.readFile("screen.log") : "";
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find("\r\n", at);
            if (end == std::string::npos)
                end = log.size();
            std::string_view line(log.data() + at, end - at);
            if (line.starts_with(doorMessagePrefix)) {
                line.remove_prefix(doorMessagePrefix.size());
                text += std::string(line) + "\n";
            }
            at = end + 2;
        }
        return text;
    }

    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> left;
        for (const std::string& name : tree.listAll())
            if (name.find(".greldock-door") != std::string::npos)
                left.push_back(name);
        return left;
    }
};

struct SweptCall {
    std::variant<HostCall, DirectoryCall> kind;
    const char* label;
    int error;  // 0: a short write
};

const SweptCall sweptCalls[] = {
    {DirectoryCall::LockDirectory, "lock_directory", EACCES},
    {DirectoryCall::CreateTemporary, "create_temporary", ENOSPC},
    {DirectoryCall::MatchAccess, "match_access", EIO},
    {DirectoryCall::OpenForAppending, "open_for_appending", EACCES},
    {DirectoryCall::Rename, "rename", EACCES},
    {DirectoryCall::Remove, "remove", EBUSY},
    {HostCall::Write, "write", ENOSPC},
    {HostCall::Write, "short_write", 0},
    {HostCall::Close, "close", EIO},
};

void PrintTo(const SweptCall& call, std::ostream* out) {
    *out << call.label;
}

class DoorFaultSweep : public ::testing::TestWithParam<SweptCall> {};

TEST_P(DoorFaultSweep, EachCallFailedInTurnLeavesTheOldDropFileOrTheNewOne) {
    const SweptCall& swept = GetParam();
    const std::string newDropFile = crlf(door32Expected);
    int calls = 0;
    {
        DoorBoard clean;
        ASSERT_EQ(clean.run(), 0) << clean.allMessages();
        ASSERT_EQ(clean.tree.readFile("BBS/TRIBBS.SYS"), newDropFile);
        calls = std::visit([&](auto kind) { return clean.faults.callCount(kind); }, swept.kind);
    }
    for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE(std::string(swept.label) + " call " + std::to_string(nth));
        DoorBoard board;
        if (swept.error == 0)
            board.faults.shortenWrite(nth, 3);
        else
            std::visit([&](auto kind) { board.faults.failCall(kind, nth, swept.error); },
                       swept.kind);
        int status = board.run();

        std::string dropFile = board.tree.readFile("BBS/TRIBBS.SYS");
        EXPECT_TRUE(dropFile == oldDropFile || dropFile == newDropFile) << dropFile;
        EXPECT_EQ(board.temporaryFiles(), std::vector<std::string>{});
        EXPECT_EQ(board.faults.openDescriptors(), 0);
        EXPECT_EQ(board.process.output, "");
        if (dropFile == oldDropFile) {
            // Nothing written and no run: the earlier call's notice stands.
            EXPECT_TRUE(status == 4 || status == 2) << status;
            EXPECT_FALSE(board.allMessages().empty());
            EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NewHostCalls, DoorFaultSweep, ::testing::ValuesIn(sweptCalls),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// The node and its run read the configuration once between them, and bbsPath
// is read once, before the lock, for both the drop file's spelling and the
// stale temporary files; the run still does all it does in greldock.
TEST(DoorRun, ReadsTheConfigurationOnceAndBbsPathOnce) {
    DoorBoard board;
    std::filesystem::rename(board.tree.path("BBS/TRIBBS.SYS"), board.tree.path("BBS/tribbs.sys"));
    ASSERT_EQ(board.run(), 0) << board.allMessages();
    EXPECT_EQ(board.files.opened[board.tree.path("tribbs/greldock.cfg")], 1);
    EXPECT_EQ(board.files.listed[board.tree.path("BBS")], 1);
    EXPECT_EQ(board.tree.readFile("BBS/tribbs.sys"), crlf(door32Expected));
    EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1234.BBS"), welcomeTemplate);
    EXPECT_EQ(board.faults.openDescriptors(), 0);
}

// A configuration that gives no bbsPath is not kept: the run reads it itself
// and ends in its configuration exit.
TEST(DoorRun, AConfigurationThatGivesNoBbsPathIsReadAgainByTheRun) {
    DoorBoard board;
    board.tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n");
    EXPECT_EQ(board.run(), 1) << board.allMessages();
    EXPECT_EQ(board.files.opened[board.tree.path("tribbs/greldock.cfg")], 2);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    EXPECT_EQ(board.faults.openDescriptors(), 0);
}

TEST(DoorFaults, ARenameRefusedNamesTheTargetAndKeepsTheOldFile) {
    DoorBoard board;
    board.faults.failCall(DirectoryCall::Rename, 1, EACCES);
    EXPECT_EQ(board.run(), 4);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    EXPECT_EQ(board.allMessages(), "cannot put the new file in the place of " +
                                       board.tree.path("BBS/TRIBBS.SYS") +
                                       ": Permission denied; the drop file is unchanged\n");
}

// The one case that leaves a temporary file: the host refuses to remove it
// too. The message says where it is.
TEST(DoorFaults, ATemporaryFileThatCannotBeRemovedIsNamed) {
    DoorBoard board;
    board.faults.failCall(DirectoryCall::Rename, 1, EACCES);
    board.faults.failCall(DirectoryCall::Remove, 1, EBUSY);
    EXPECT_EQ(board.run(), 4);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    ASSERT_EQ(board.temporaryFiles().size(), 1u);
    EXPECT_NE(board.allMessages().find("the temporary file " +
                                       board.tree.path(board.temporaryFiles()[0]) + " is left"),
              std::string::npos)
        << board.allMessages();
}

TEST(DoorFaults, AnUnreadableDropFileIsStatusFourWithTheReason) {
    DoorBoard board;
    board.files.refusedPath = board.options.dropFile;
    EXPECT_EQ(board.run(), 4);
    EXPECT_EQ(board.allMessages(),
              board.options.dropFile + ": cannot be read: Permission denied\n");
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
}

// The run's own untrapped failure: the notice file cannot be cut when the end
// of the run closes it after the no-user exit.
TEST(DoorFaults, AnUntrappedFailureInTheRunIsStatusThree) {
    DoorBoard board(99);
    board.faults.failCall(HostCall::Truncate, 1, EIO);
    EXPECT_EQ(board.run(), 3);
    std::string screen = board.logs.readFile("screen.log");
    EXPECT_NE(screen.find("Device I/O error in line No line number in module GRELDOCK"),
              std::string::npos)
        << screen;
    EXPECT_EQ(board.process.output, "");
    EXPECT_EQ(board.process.keyPrompts, 0);
}

// The new TRIBBS.SYS keeps the old one's permissions and group: it holds the
// caller's phone, birth date and password line. Without an old regular file
// (none, or a link in its place) it gets what the user's mode mask gives.
struct KeptAccess {
    const char* label;
    mode_t oldMode;  // 0: no old file; S_IFLNK: a link to a file of mode 0600
    mode_t newMode;
};

class DoorDropFileAccess : public ::testing::TestWithParam<KeptAccess> {};

TEST_P(DoorDropFileAccess, TheNewFileTakesTheOldOnesModeAndGroup) {
    const KeptAccess& kept = GetParam();
    DoorBoard board;
    const std::string target = board.tree.path("BBS/TRIBBS.SYS");
    const gid_t otherGroup = getgid() == 0 ? 65534 : getgid();
    if (kept.oldMode == 0) {
        ASSERT_EQ(unlink(target.c_str()), 0);
    } else if (kept.oldMode == S_IFLNK) {
        board.tree.writeFile("private", oldDropFile);
        ASSERT_EQ(chmod(board.tree.path("private").c_str(), 0600), 0);
        ASSERT_EQ(unlink(target.c_str()), 0);
        ASSERT_EQ(symlink(board.tree.path("private").c_str(), target.c_str()), 0);
    } else {
        ASSERT_EQ(chmod(target.c_str(), kept.oldMode), 0);
        ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), otherGroup), 0);
    }
    const mode_t mask = umask(022);
    int status = board.run();
    umask(mask);
    ASSERT_EQ(status, 0) << board.allMessages();
    struct stat made {};
    ASSERT_EQ(lstat(target.c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, kept.newMode);
    if (kept.oldMode != 0 && kept.oldMode != S_IFLNK) {
        EXPECT_EQ(made.st_gid, otherGroup);
    }
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), crlf(door32Expected));
}

INSTANTIATE_TEST_SUITE_P(OldFiles, DoorDropFileAccess,
                         ::testing::Values(KeptAccess{"private", 0600, 0600},
                                           KeptAccess{"group_reads", 0640, 0640},
                                           KeptAccess{"all_read_and_write", 0666, 0666},
                                           KeptAccess{"read_only", 0400, 0400},
                                           KeptAccess{"none", 0, 0644},
                                           KeptAccess{"a_link", S_IFLNK, 0644}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// A group the user is no member of cannot be given to the new file; its
// rights are not handed to the user's own group instead.
TEST(DoorDropFileAccess, AGroupThatCannotBeKeptTakesItsRightsAlong) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to give the old file a group the user is no member of";
    TempTree tree;
    const std::string old = tree.path("TRIBBS.SYS");
    tree.writeFile("TRIBBS.SYS", "old");
    ASSERT_EQ(chmod(tree.root().c_str(), 0777), 0);
    ASSERT_EQ(chown(old.c_str(), 65534, 0), 0);
    ASSERT_EQ(chmod(old.c_str(), 0664), 0);
    SpawnedRun asNobody = runInChild([&] {
        // As nobody, whose groups hold no group 0.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return 3;
        PosixFiles files;
        PosixSharedDirectory directories;
        std::string made;
        HostResult created = directories.createTemporary(tree.root(), made);
        if (!created.ok())
            return 4;
        HostResult matched = directories.matchAccess(static_cast<int>(created.value), old);
        struct stat facts {};
        bool right = matched.ok() && stat(made.c_str(), &facts) == 0 &&
                     (facts.st_mode & 07777) == 0604 && facts.st_gid == 65534;
        unlink(made.c_str());
        return right ? 0 : 5;
    });
    EXPECT_EQ(asNobody.exitStatus, 0);
}

// Started with rights its user was not given, the door opens nothing, not
// even the screen log: a wrong way to run it, status 2.
TEST(DoorSetId, AnElevatedDoorRefusesWithStatusTwoAndWritesNothing) {
    DoorBoard board;
    board.process.setIdElevated = true;
    EXPECT_EQ(board.run(), 2);
    EXPECT_EQ(board.messages, std::vector<std::string>{std::string(setIdRefusal)});
    EXPECT_FALSE(board.logs.exists("screen.log"));
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
    EXPECT_EQ(board.faults.callCount(HostCall::OpenForReading), 0);
}

// greldock-door reads the configuration for bbsPath before the run does: a
// configuration the run cannot read must still end in the run's own
// configuration exit, at its own step, with nothing written.
struct BadConfiguration {
    const char* label;
    const char* bytes;
};

const BadConfiguration badConfigurations[] = {
    {"empty", ""},
    {"bbs_path_only", "C:\\BBS\r\n"},
    {"no_template_line", "C:\\BBS\r\n20\r\n"},
    {"level_out_of_range", "C:\\BBS\r\n99999\r\nWELCOME.TXT\r\n"},
};

void PrintTo(const BadConfiguration& configuration, std::ostream* out) {
    *out << configuration.label;
}

class DoorBadConfiguration : public ::testing::TestWithParam<BadConfiguration> {};

TEST_P(DoorBadConfiguration, EndsInTheRunsConfigurationExitWithNothingWritten) {
    DoorBoard board;
    board.tree.writeFile("tribbs/greldock.cfg", GetParam().bytes);
    EXPECT_EQ(board.run(), 1);
    EXPECT_EQ(board.logs.readFile("screen.log"), board.clock.time + " " + board.options.dropFile +
                                                     ", no user number\r\n" + bannerBytes +
                                                     configTrapLines);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
    EXPECT_EQ(board.temporaryFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Configurations, DoorBadConfiguration,
                         ::testing::ValuesIn(badConfigurations),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// 100 MiB behind the lines the reader needs, or in place of them: neither is
// read past the reader's need.
void makeHugeFile(const std::string& path, const std::string& front) {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, front.data(), front.size()), static_cast<ssize_t>(front.size()));
    ASSERT_EQ(ftruncate(descriptor, off_t{100} * 1024 * 1024), 0);
    close(descriptor);
}

// Everything the program reads beside the drop file is well under this.
constexpr std::size_t readBound = std::size_t{64} * 1024;

TEST(DoorHugeDropFile, BehindAGoodDoorSysIsNeverRead) {
    DoorBoard board(10);
    board.options.dropFile = board.tree.path("node1/DOOR.SYS");
    makeHugeFile(board.options.dropFile, crlf(door52Lines));
    EXPECT_EQ(board.run(), 0) << board.allMessages();
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), crlf(door52Expected));
    EXPECT_LT(board.faults.bytesRead(), readBound);
}

TEST(DoorHugeDropFile, OfNothingButZeroBytesIsRefusedAtItsFirstLine) {
    DoorBoard board;
    board.options.dropFile = board.tree.path("node1/door.sys");
    makeHugeFile(board.options.dropFile, "");
    EXPECT_EQ(board.run(), 4);
    EXPECT_NE(board.allMessages().find("line 1: "), std::string::npos) << board.allMessages();
    EXPECT_LT(board.faults.bytesRead(), readBound);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
}

}  // namespace
}  // namespace greldock::testing

namespace greldock::testing {
namespace {

// The id of a process that has ended: a child that exits at once.
long endedProcess() {
    long ended = 0;
    runInChild([] { return 0; }, [&ended](long child) { ended = child; });
    return ended;
}

// A node killed outright leaves its temporary file; the next node clears it,
// and leaves alone the file of a process that still runs.
TEST(DoorTemporaryFiles, ThoseOfEndedProcessesAreCleared) {
    DoorBoard board;
    const std::string stale = "BBS/.greldock-door-" + std::to_string(endedProcess()) + "-a1b2c3";
    const std::string running = "BBS/.greldock-door-" + std::to_string(getpid()) + "-d4e5f6";
    board.tree.writeFile(stale, "5\r\nhalf");
    board.tree.writeFile(running, "in use");
    EXPECT_EQ(board.run(), 0) << board.allMessages();
    EXPECT_FALSE(board.tree.exists(stale));
    EXPECT_EQ(board.tree.readFile(running), "in use");
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), crlf(door32Expected));
}

// With a screen log, a refused drop file says so there, in the screen's own
// line ends, and nowhere else: the caller's line may be standard error.
TEST(DoorScreenLog, TakesTheDoorsOwnLinesAfterTheRunsFirstLine) {
    DoorBoard board;
    board.tree.writeFile("node1/door32.sys", "2\r\n");
    EXPECT_EQ(board.run(), 4);
    EXPECT_EQ(board.messages, std::vector<std::string>{});
    std::string log = board.logs.readFile("screen.log");
    const std::string header =
        board.clock.time + " " + board.options.dropFile + ", no user number\r\n";
    EXPECT_EQ(log.substr(0, header.size()), header);
    EXPECT_EQ(log.find(std::string(doorMessagePrefix) + board.options.dropFile + ": line 2"),
              header.size())
        << log;
    EXPECT_TRUE(log.ends_with("\r\n")) << log;
}

// The history keeps every caller reported, each behind a line with the time,
// the node and the user number, while the notice file holds only the last;
// a caller not to report adds nothing.
TEST(DoorHistory, KeepsEachNoticeBehindItsOwnHeader) {
    DoorBoard board;
    board.options.historyPath = board.logs.path("history.log");
    ASSERT_EQ(board.run(), 0) << board.allMessages();
    const std::string first = board.tree.readFile("BBS/DISPLAY/1.BBS");
    ASSERT_FALSE(first.empty());
    const std::string firstEntry = board.clock.time + " node 3, user 1234\r\n" + first;
    EXPECT_EQ(board.logs.readFile("history.log"), firstEntry);

    board.tree.writeFile("node1/door32.sys",
                         crlf(withLine(withLine(door32Lines, 5, "77"), 11, "2")));
    board.clock.time = "2025-03-01T14:06:00+01:00";
    ASSERT_EQ(board.run(), 0) << board.allMessages();
    const std::string second = board.tree.readFile("BBS/DISPLAY/1.BBS");
    EXPECT_NE(second, first);
    EXPECT_EQ(board.logs.readFile("history.log"),
              firstEntry + board.clock.time + " node 2, user 77\r\n" + second);

    board.tree.writeFile("node1/door32.sys", crlf(withLine(door32Lines, 8, "30")));
    ASSERT_EQ(board.run(), 0) << board.allMessages();
    EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1.BBS"), "");
    EXPECT_EQ(board.logs.readFile("history.log"),
              firstEntry + "2025-03-01T14:06:00+01:00 node 2, user 77\r\n" + second);
}

// A history that cannot be opened is a wrong command line, found before
// anything is written, so that no caller is reported without it.
TEST(DoorHistory, ThatCannotBeOpenedStopsTheRunBeforeAnyWrite) {
    DoorBoard board;
    board.options.historyPath = board.logs.path("missing/history.log");
    EXPECT_EQ(board.run(), 2);
    EXPECT_EQ(board.tree.readFile("BBS/TRIBBS.SYS"), oldDropFile);
    EXPECT_EQ(board.tree.readFile("BBS/DISPLAY/1.BBS"), oldNotice);
    EXPECT_NE(board.allMessages().find("cannot open the history " + *board.options.historyPath),
              std::string::npos)
        << board.allMessages();
}

}  // namespace
}  // namespace greldock::testing
