// A caller hangs up mid-run: the BBS signals the door's process group. The
// run is stopped mid-copy by a test-only seam, the group is signalled, and the
// run must still leave the whole notice and display file, no temporary file
// and no lock, then end by the signal. A lock another program keeps on a
// written file is waited for only until the deadline, for both programs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/plain_console.h"
#include "door/door_run.h"
#include "door_helpers.h"
#include "entry_snapshot.h"
#include "platform/host_clock.h"
#include "platform/posix_host.h"
#include "run/notice_run.h"
#include "support/child_process.h"
#include "support/door_board.h"
#include "support/door_forms.h"
#include "support/door_program.h"
#include "support/recording_process.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

// A template far larger than one buffer, so the copy takes many writes.
std::string largeTemplate() {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "Line " + std::to_string(i) + " of the welcome.\r\n";
    return text;
}

// The tree's host files that stop the run at one write, deep in the template
// copy: the process tells the test through one pipe and goes on once the test
// writes to the other.
struct PausingFiles : TreeFiles {
    PausingFiles(PosixFiles& real, std::string driveC, int ready, int go)
        : TreeFiles(real, std::move(driveC)), ready_(ready), go_(go) {}
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        if (++writes_ == pauseAtWrite) {
            char byte = 'r';
            (void)!::write(ready_, &byte, 1);
            (void)!::read(go_, &byte, 1);
        }
        return TreeFiles::write(descriptor, buffer, size);
    }
    static constexpr int pauseAtWrite = 20;
    int ready_;
    int go_;
    int writes_ = 0;
};

struct Pipes {
    int ready[2] = {-1, -1};
    int go[2] = {-1, -1};
    Pipes() {
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
    }
    ~Pipes() {
        for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    }
};

enum class Program { Greldock, Door };

// Runs one program in a child process of its own group, stopped mid-copy;
// sends the signals to the group, lets it go on, and gives how it ended.
int runHungUp(const TempTree& tree, Program program, const std::vector<int>& signals) {
    Pipes pipes;
    auto stoppedRun = [&] {
        setpgid(0, 0);
        PosixFiles host;
        PausingFiles files(host, tree.root(), pipes.ready[1], pipes.go[0]);
        PosixProcess process;
        if (program == Program::Greldock) {
            runGreldock(files, files.environment(), process);
        } else {
            PosixClock clock;
            PosixSharedDirectory directories;
            DoorHost door{files, files.environment(),    directories, process,
                          clock, [](std::string_view) {}};
            DoorOptions options;
            options.dropFile = tree.path("node1/door32.sys");
            options.screenPath = tree.path("screen.log");
            runDoor(door, options);
        }
        return 99;  // reached only if the signals were lost
    };
    auto hangUp = [&](long child) {
        setpgid(static_cast<pid_t>(child), static_cast<pid_t>(child));
        char byte = 0;
        EXPECT_EQ(read(pipes.ready[0], &byte, 1), 1);
        for (int signal : signals) kill(static_cast<pid_t>(-child), signal);
        EXPECT_EQ(write(pipes.go[1], "g", 1), 1);
    };
    SpawnedRun run = runInChild(stoppedRun, hangUp);
    EXPECT_NE(run.endingSignal, 0) << "exit status " << run.exitStatus;
    return run.endingSignal;
}

void writeHungUpBoard(const TempTree& tree) {
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n20\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/WELCOME.TXT", largeTemplate());
    tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.userNumber = "1234", .level = "20"}));
    tree.writeFile("BBS/DISPLAY/1.BBS", "THE NOTICE OF AN EARLIER CALL\r\n");
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
}

bool nodeLockIsFree(const TempTree& tree) {
    int directory = open(tree.path("BBS").c_str(), O_RDONLY | O_DIRECTORY);
    bool free = flock(directory, LOCK_EX | LOCK_NB) == 0;
    close(directory);
    return free;
}

struct HangUp {
    const char* label;
    Program program;
    std::vector<int> signals;
};

const HangUp hangUps[] = {
    {"greldock_sighup", Program::Greldock, {SIGHUP}},
    {"greldock_sigterm", Program::Greldock, {SIGTERM}},
    {"door_sighup", Program::Door, {SIGHUP}},
    {"door_sighup_then_sigterm", Program::Door, {SIGHUP, SIGTERM}},
};

void PrintTo(const HangUp& hangUp, std::ostream* out) {
    *out << hangUp.label;
}

class HangUps : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUps, MidCopyLeaveTheWholeNoticeAndDisplayFile) {
    const HangUp& hangUp = GetParam();
    TempTree tree;
    writeHungUpBoard(tree);
    int signal = runHungUp(tree, hangUp.program, hangUp.signals);
    EXPECT_EQ(signal, hangUp.signals.front());

    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1234.BBS"), largeTemplate());
    std::string notice = tree.readFile("BBS/DISPLAY/1.BBS");
    EXPECT_NE(notice.find("User #: 1234\r\n"), std::string::npos) << notice;
    EXPECT_TRUE(notice.ends_with("\r\n")) << notice;
    for (const std::string& name : tree.listAll())
        EXPECT_EQ(name.find(".greldock-door"), std::string::npos) << name;
    EXPECT_TRUE(nodeLockIsFree(tree));
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUps, ::testing::ValuesIn(hangUps),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// Before its first write greldock-door may still end at once: a hang-up while
// it waits for another node's lock leaves everything as it was.
TEST(HangUpsBeforeTheFirstWrite, EndTheDoorAtOnceWithNothingWritten) {
    TempTree tree;
    writeHungUpBoard(tree);
    TreeSnapshot before = snapshot(tree.root());
    int held = open(tree.path("BBS").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    pid_t child = startQuietProgram(tree.root(), {"--wait", "60", "node1/door32.sys"});
    // The node finds the lock held within a moment; it then waits for up to a minute.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGHUP);
    SpawnedRun run = waitForChild(child);
    close(held);
    EXPECT_EQ(run.endingSignal, SIGHUP);
    EXPECT_EQ(snapshot(tree.root()), before);
}

// Another program keeps a shared lock on the notice file, as a viewer that
// honours locks does.
int holdNotice(const TempTree& tree) {
    int notice = open(tree.path("BBS/DISPLAY/1.BBS").c_str(), O_RDONLY);
    EXPECT_EQ(flock(notice, LOCK_SH), 0);
    return notice;
}

// Another node keeps the node lock on the bbsPath directory.
int holdNodeLock(const TempTree& tree) {
    int directory = open(tree.path("BBS").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(directory, LOCK_EX), 0);
    return directory;
}

// How a started program ended: the signal that ended it (0 for an exit) and
// how long after the hang-up, or nothing when it was still running at the limit.
struct Ending {
    int signal = 0;
    std::chrono::milliseconds after{0};
};

std::optional<Ending> endingWithin(pid_t child, std::chrono::steady_clock::time_point since,
                                   std::chrono::seconds limit) {
    while (std::chrono::steady_clock::now() - since < limit) {
        if (std::optional<SpawnedRun> ended = childIfEnded(child))
            return Ending{ended->endingSignal,
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - since)};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitForChild(child);
    return std::nullopt;
}

// The drop file greldock-door writes for this board, from a run with no lock held.
std::string classicDropFileOfTheBoard() {
    TempTree tree;
    writeHungUpBoard(tree);
    runDoorProgram(tree.root(), {"node1/door32.sys"});
    return tree.readFile("BBS/TRIBBS.SYS");
}

enum class HeldLock { Notice, DisplayFile, NodeLock };

struct WaitHungUp {
    const char* label;
    const char* binary;
    HeldLock held;
    int signal;
    bool longNotice = false;  // a notice of several blocks, its first already written
};

const WaitHungUp waitHangUps[] = {
    {"greldock_notice_sighup", GRELDOCK_BINARY, HeldLock::Notice, SIGHUP},
    {"greldock_notice_sigterm", GRELDOCK_BINARY, HeldLock::Notice, SIGTERM},
    // The notice is due by then, but still in its buffer: nothing is half written.
    {"greldock_display_file_sighup", GRELDOCK_BINARY, HeldLock::DisplayFile, SIGHUP},
    // The notice's first block is written by then, to the new file that is
    // to replace the old notice at its close.
    {"greldock_display_file_after_a_long_notice_sighup", GRELDOCK_BINARY, HeldLock::DisplayFile,
     SIGHUP, true},
    {"door_notice_sighup", GRELDOCK_DOOR_BINARY, HeldLock::Notice, SIGHUP},
    {"door_notice_sigterm", GRELDOCK_DOOR_BINARY, HeldLock::Notice, SIGTERM},
    {"door_node_lock_sighup", GRELDOCK_DOOR_BINARY, HeldLock::NodeLock, SIGHUP},
};

const char earlierDisplayFile[] = "AN EARLIER WELCOME\r\n";

int holdLock(const TempTree& tree, HeldLock held) {
    switch (held) {
        case HeldLock::Notice:
            return holdNotice(tree);
        case HeldLock::DisplayFile: {
            int display = open(tree.path("BBS/DISPLAY/1234.BBS").c_str(), O_RDONLY);
            EXPECT_EQ(flock(display, LOCK_SH), 0);
            return display;
        }
        case HeldLock::NodeLock:
            return holdNodeLock(tree);
    }
    return -1;
}

void PrintTo(const WaitHungUp& hangUp, std::ostream* out) {
    *out << hangUp.label;
}

class HangUpsWhileWaiting : public ::testing::TestWithParam<WaitHungUp> {};

// A hung-up door that sits in a lock wait keeps its node busy for nothing:
// the hang-up ends it long before the 30-second deadline, and every file it
// leaves is whole: the notice and the display file as they were, and a drop
// file that is the old one or the whole new one.
TEST_P(HangUpsWhileWaiting, EndTheProgramAtOnceWithEveryFileWhole) {
    const WaitHungUp& hangUp = GetParam();
    const bool door = std::string(hangUp.binary) == GRELDOCK_DOOR_BINARY;
    TempTree tree;
    writeHungUpBoard(tree);
    if (hangUp.longNotice) {
        tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.userNumber = "1234",
                                                         .userName = std::string(600, 'N'),
                                                         .level = "20"}));
    }
    const std::string oldDropFile = tree.readFile("BBS/TRIBBS.SYS");
    tree.writeFile("BBS/DISPLAY/1234.BBS", earlierDisplayFile);
    int held = holdLock(tree, hangUp.held);
    std::vector<std::string> arguments;
    if (door)
        arguments = {"--wait", "30", "node1/door32.sys"};
    pid_t child = startQuietProgram(tree.root(), arguments, hangUp.binary);
    // Time enough to reach the wait, even under an emulator; it lasts 30 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(childIfEnded(child)) << "ended before the hang-up";
    const auto hungUp = std::chrono::steady_clock::now();
    kill(child, hangUp.signal);
    std::optional<Ending> ending = endingWithin(child, hungUp, std::chrono::seconds(5));
    close(held);
    ASSERT_TRUE(ending) << "still waiting 5 seconds after the hang-up";
    EXPECT_EQ(ending->signal, hangUp.signal);
    std::cout << hangUp.label << ": ended " << ending->after.count() << " ms after the signal\n";

    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), "THE NOTICE OF AN EARLIER CALL\r\n");
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1234.BBS"), earlierDisplayFile);
    for (const std::string& name : tree.listAll())
        EXPECT_EQ(name.find(".greldock-door"), std::string::npos) << name;
    const std::string dropFile = tree.readFile("BBS/TRIBBS.SYS");
    if (door && hangUp.held != HeldLock::NodeLock)
        EXPECT_EQ(dropFile, classicDropFileOfTheBoard());
    else
        EXPECT_EQ(dropFile, oldDropFile);
}

INSTANTIATE_TEST_SUITE_P(Locks, HangUpsWhileWaiting, ::testing::ValuesIn(waitHangUps),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// A wait blocks on the lock with the deadline as a timer rather than looking
// again every millisecond: a 2-second wait sleeps a handful of times, where a
// look every millisecond slept some two thousand.
TEST(LockWaits, SleepAHandfulOfTimesRatherThanPolling) {
    for (bool nodeLock : {false, true}) {
        TempTree tree;
        writeHungUpBoard(tree);
        int held = nodeLock ? holdNodeLock(tree) : holdNotice(tree);
        pid_t child = startQuietProgram(tree.root(), {"--wait", "2", "node1/door32.sys"});
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        close(held);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << "node lock " << nodeLock;
        EXPECT_LT(usage.ru_nvcsw, 200) << "node lock " << nodeLock;
        std::cout << (nodeLock ? "node lock" : "notice lock") << ": " << usage.ru_nvcsw
                  << " voluntary context switches, "
                  << (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec
                  << " us of CPU\n";
    }
}

// Sees which failure a run met.
class FailureSeen final : public RunObserver {
  public:
    void failureRaised(FailureNumber number, Step, Trap, bool) override { number_ = number; }
    std::optional<FailureNumber> number_;
};

TEST(LockHeldPastTheDeadline, FailsGreldocksOpenAsALockRefusal) {
    TempTree tree;
    writeHungUpBoard(tree);
    int held = holdNotice(tree);
    PosixFiles host(std::chrono::milliseconds(200));
    TreeFiles files(host, tree.root());
    RecordingProcess process;
    PlainConsole console(process);
    NoticeRun run(files, files.environment(), process, console);
    FailureSeen seen;
    run.setObserver(&seen);
    const auto start = std::chrono::steady_clock::now();
    run.run();
    const auto waited = std::chrono::steady_clock::now() - start;
    close(held);
    EXPECT_EQ(seen.number_, FailureNumber::PermissionDenied);
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_NE(process.output.find("TRIBBS.SYS not found or corrupted."), std::string::npos)
        << process.output;
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), "THE NOTICE OF AN EARLIER CALL\r\n");
}

TEST(LockHeldPastTheDeadline, NamesTheFileInGreldockDoor) {
    TempTree tree;
    writeHungUpBoard(tree);
    int held = holdNotice(tree);
    DoorProgramRun run = runDoorProgram(tree.root(), {"--wait", "1", "node1/door32.sys"});
    close(held);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_NE(run.standardError.find("the lock on " + tree.path("BBS/DISPLAY/1.BBS") +
                                     " stayed held for more than 1 second"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("another node"), std::string::npos) << run.standardError;
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), "THE NOTICE OF AN EARLIER CALL\r\n");
}

// A node that waited for the node lock in vain names the file the node that
// held it was itself waiting for, so that the sysop looks for that file's
// holder rather than for a stuck node.
TEST(NodeLockMessages, NameTheFileTheHoldingNodeWaitsFor) {
    TempTree tree;
    writeHungUpBoard(tree);
    int viewer = holdNotice(tree);
    pid_t first = startQuietProgram(tree.root(), {"--wait", "30", "node1/door32.sys"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    DoorProgramRun second = runDoorProgram(tree.root(), {"--wait", "1", "node1/door32.sys"});
    kill(first, SIGHUP);
    waitForChild(first);
    close(viewer);
    EXPECT_EQ(second.exitStatus, 5);
    EXPECT_NE(second.standardError.find("another node held the lock on " + tree.path("BBS") +
                                        " for more than 1 second (that node is itself waiting"
                                        " for the lock on " +
                                        tree.path("BBS/DISPLAY/1.BBS") + "); nothing written"),
              std::string::npos)
        << second.standardError;
}

TEST(NodeLockMessages, SayAWaitOfNoSecondsGaveUpAtOnce) {
    for (bool nodeLock : {true, false}) {
        TempTree tree;
        writeHungUpBoard(tree);
        int held = nodeLock ? holdNodeLock(tree) : holdNotice(tree);
        const auto start = std::chrono::steady_clock::now();
        DoorProgramRun run = runDoorProgram(tree.root(), {"--wait", "0", "node1/door32.sys"});
        const auto took = std::chrono::steady_clock::now() - start;
        close(held);
        EXPECT_EQ(run.exitStatus, 5);
        // The node's deadline reaches the run's opens: without it a held
        // notice would be waited for as long as a run of its own waits.
        EXPECT_LT(took, writeLockWait / 3) << "node lock " << nodeLock;
        const std::string said = nodeLock ? "another node held the lock on " + tree.path("BBS") +
                                                ", given up at once (--wait 0) ("
                                          : "the lock on " + tree.path("BBS/DISPLAY/1.BBS") +
                                                " stayed held, given up at once (--wait 0); the"
                                                " run stopped there";
        EXPECT_NE(run.standardError.find(said), std::string::npos) << run.standardError;
        EXPECT_EQ(run.standardError.find("0 seconds"), std::string::npos) << run.standardError;
    }
}

}  // namespace
}  // namespace greldock::testing
