// The check never crashes and never changes anything, whatever it meets: its
// own questions to the host failing one by one, odd drive variables, a
// working directory the host cannot give, huge directories, names with bytes
// above 127. Each gets a line of its own in the report.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <variant>

#include "check/dry_run.h"
#include "check/report.h"
#include "check_program.h"
#include "check_support.h"
#include "platform/posix_host.h"
#include "real_questions.h"
#include "support/check/faulty_questions.h"
#include "support/door_forms.h"
#include "support/faulty_environment.h"
#include "support/faulty_files.h"
#include "support/spawn_options.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A tree that makes the check ask every question of its own: a notice to
// create, and a display file that is a link.
void writeQuestioningTree(const TempTree& tree) {
    writeHealthyTree(tree);
    std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
    tree.writeFile("BBS/OLD57.BBS", "old\r\n");
    std::filesystem::create_symlink(tree.path("BBS/OLD57.BBS"), tree.path("BBS/DISPLAY/57.BBS"));
}

// The sweep has two passes. A first dry run without faults counts how often each kind of question
// is asked; then the dry run is repeated once for each counted call, with just that call failing.
// A kind asked three times thus costs three runs, with nth 1, 2 and 3.
TEST(CheckFaultSweep, EachOwnQuestionFailedInTurnIsReportedAndChangesNothing) {
    TempTree tree;
    writeQuestioningTree(tree);
    auto before = snapshot(tree.root());
    using Call = std::variant<HostCall, HostQuestion>;
    const Call questions[] = {HostQuestion::DescribePath,       HostQuestion::CheckAccess,
                              HostQuestion::DescribeFileSystem, HostQuestion::ResolveLinks,
                              HostQuestion::LockHolders,        HostCall::ListEnvironment};
    // The number is the enumerator's value in its own enumeration, so it serves messages only:
    // values of HostCall and HostQuestion may coincide. The map of counts is keyed by the whole
    // variant, which compares the enumeration before the value.
    const auto kindNumber = [](const Call& call) {
        return std::visit([](auto kind) { return static_cast<int>(kind); }, call);
    };
    PosixFiles posix;
    TreeFiles tree_files(posix, tree.root());
    RealQuestions tree_questions;

    std::map<Call, int> counts;
    {
        FaultyFiles counting(tree_files);
        // The environment and the questions are wrapped with the plan of counting, so one object
        // sees all three kinds of traffic and callCount can answer for HostQuestion as well as
        // HostCall.
        FaultyEnvironment countingEnvironment(tree_files.environment(), counting.plan());
        FaultyQuestions countingQuestions(tree_questions, counting.plan());
        DryRun clean(counting, countingEnvironment, countingQuestions);
        CheckResult result = clean.run();
        // The counts hold only for a run that goes to its normal end. One that ended early could
        // ask fewer questions, and the sweep would leave out the later ones without a sign.
        ASSERT_EQ(exitStatusOf(result), normalEndStatus) << formatReport(result, false);
        for (const Call& call : questions)
            counts[call] = std::visit([&](auto kind) { return counting.callCount(kind); }, call);
    }
    int swept = 0;
    for (const Call& call : questions) {
        // A kind that is never asked would make the inner loop run zero times and pass unnoticed,
        // so the tree has to provoke each kind at least once.
        ASSERT_GT(counts[call], 0) << "the tree asks no question of kind " << kindNumber(call);
        for (int nth = 1; nth <= counts[call]; ++nth) {
            FaultyFiles faults(tree_files);
            FaultyEnvironment faultyEnvironment(tree_files.environment(), faults.plan());
            FaultyQuestions faultyQuestions(tree_questions, faults.plan());
            std::visit([&](auto kind) { faults.failCall(kind, nth, EIO); }, call);
            DryRun dryRun(faults, faultyEnvironment, faultyQuestions);
            CheckResult result = dryRun.run();
            std::string report = formatReport(result, true);
            SCOPED_TRACE("call kind " + std::to_string(kindNumber(call)) + ", number " +
                         std::to_string(nth));
            EXPECT_EQ(exitStatusOf(result), couldNotLookStatus);
            EXPECT_NE(report.find("The check itself could not look\n"), std::string::npos);
            EXPECT_NE(report.find(": Input/output error\n"), std::string::npos);
            EXPECT_EQ(faults.openDescriptors(), 0);
            ++swept;
        }
    }
    EXPECT_EQ(snapshot(tree.root()), before);
    EXPECT_GT(swept, 0);
}

TEST(CheckRobustness, OddDriveVariablesAreEachExplainedAndNothingCrashes) {
    TempTree tree;
    writeHealthyTree(tree);
    auto before = snapshot(tree.root());
    ProgramCall call;
    call.binary = checkBinary();
    call.captureErrors = true;
    // A hex escape takes in every hex digit that follows it. Those in this list end at a
    // backslash, '[' or '=', so a character such as 'a' put right after one would change the byte.
    call.extraEnvironment = {"GRELDOCK_DRIVE_A=\x01\x1b[31m",
                             "GRELDOCK_DRIVE_B=" + std::string(5000, '/'),
                             "GRELDOCK_DRIVE_Z=relative/path",
                             "GRELDOCK_DRIVE_z=/",
                             "GRELDOCK_DRIVE_=",
                             "GRELDOCK_DRIVE_\xc3\xa9=/tmp",
                             "GRELDOCK_DRIVE_D=/proc/self/fd/0"};
    ProgramRun run = runProgram(tree.root(), call);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_THAT(run.output,
                HasSubstr("GRELDOCK_DRIVE_A=\"<x01><ESC>[31m\" is ignored: not an absolute"));
    EXPECT_THAT(run.output, HasSubstr("GRELDOCK_DRIVE_Z=\"relative/path\" is ignored"));
    EXPECT_THAT(run.output, HasSubstr("GRELDOCK_DRIVE_z=\"/\" is ignored: the name does not end"));
    EXPECT_THAT(run.output, HasSubstr("GRELDOCK_DRIVE_<xC3><xA9>=\"/tmp\" is ignored"));
    EXPECT_THAT(run.output, HasSubstr("normal end"));
    EXPECT_THAT(run.output, Not(HasSubstr("\x1b")));
    EXPECT_EQ(snapshot(tree.root()), before);
}

TEST(CheckRobustness, AWorkingDirectoryTheHostCannotGiveIsSaid) {
    TempTree tree;
    writeHealthyTree(tree);
    tree.makeDirectory("gone");
    ProgramCommand command = builtProgramCommand(checkBinary(), {}, "greldock-check");
    ProcessCall call;
    call.program = command.path;
    call.arguments = command.arguments;
    call.environment = std::vector<std::string>{"GRELDOCK_DRIVE_C=" + tree.root()};
    // The program starts in a directory that is gone by then.
    const std::string gone = tree.path("gone");
    // The order matters: the child enters the directory and then removes it by its absolute path,
    // which Linux allows for a directory in use. From then on getcwd fails with ENOENT. The other
    // way round chdir would fail and the hook return false.
    call.beforeExec = [&gone] { return chdir(gone.c_str()) == 0 && rmdir(gone.c_str()) == 0; };
    SpawnedRun run = spawnProcess(call);
    const std::string& output = run.output;
    EXPECT_EQ(run.exitStatus, 0) << output;
    EXPECT_THAT(output, HasSubstr("working directory unknown"));
    EXPECT_THAT(output, HasSubstr("current drive and directory C:\\\n"));
}

TEST(CheckRobustness, ADirectoryOfThousandsOfEntriesAndNamesAbove127) {
    TempTree tree;
    writeHealthyTree(tree);
    // Odd numbers get .bbs and even ones .Txt, so n1.bbs stands beside n0.Txt. No name matches a
    // file of the run, but a search that lists the directory has 5000 more entries to go through.
    for (int i = 0; i < 5000; ++i)
        tree.writeFile("BBS/DISPLAY/n" + std::to_string(i) + (i % 2 ? ".bbs" : ".Txt"), "");
    tree.writeFile("BBS/CAF\xc9.TXT", "Bienvenue\r\n");
    // The configuration names the template by the same single byte C9, which is not valid UTF-8 by
    // itself; the name must be carried as plain bytes for the template to be found.
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nCAF\xc9.TXT\r\n");
    auto before = snapshot(tree.root());
    ProgramRun run = runCheckProgram(tree.root(), {"--show"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.output, HasSubstr("value \"CAF<xC9>.TXT\""));
    EXPECT_THAT(run.output, HasSubstr("    | Bienvenue\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("\xc9")));
    EXPECT_EQ(snapshot(tree.root()), before);
}

TEST(CheckRobustness, AWrittenFileBeyondTheCeilingStopsTheCheckAndSaysSo) {
    TempTree tree;
    writeHealthyTree(tree);
    std::string line(200, 'x');
    line += "\r\n";
    // The loop stops at the first size above the ceiling. With 8 MiB, or 8388608 bytes, and lines
    // of 202 bytes that is 41528 lines or 8388656 bytes, so the template passes the ceiling by 48
    // bytes.
    std::string big;
    while (big.size() <= writtenFileCeiling) big += line;
    tree.writeFile("BBS/WELCOME.TXT", big);
    PosixFiles posix;
    TreeFiles host(posix, tree.root());
    RealQuestions questions;
    DryRun dryRun(host, host.environment(), questions);
    CheckResult result = dryRun.run();
    std::string report = formatReport(result, false);
    EXPECT_EQ(exitStatusOf(result), stoppedStatus);
    ASSERT_TRUE(result.stop);
    EXPECT_EQ(result.stop->reason, OverlayStop::Reason::CeilingMet);
    EXPECT_THAT(report, HasSubstr("the run would write more than 8 MiB into"));
    // The stop must come before the excess is stored: what the overlay holds stays at or below the
    // ceiling.
    for (const OverlayFile* file : dryRun.overlay().writtenFiles())
        EXPECT_LE(file->content.size(), writtenFileCeiling);
}

// A viewer keeps the notice file locked, or another node the bbsPath
// directory: the check takes no lock and never waits, says which file is
// locked and by which process, and shows the run as it ends when the lock is
// still held at the real run's deadline.
struct HeldLockCase {
    const char* label;
    bool asDoor;    // with --dropfile
    bool nodeLock;  // else the notice file is held
    // The status of the check itself, not of the door it foretells: in the last case the check
    // exits with 6 while its report says that greldock-door would exit with 5.
    int status;
    std::vector<std::string> said;
};

// The test takes the lock itself, so the holder the check must name is this process. The
// definition stands above the table since objects of one file are initialised from top to bottom
// and the table copies this text.
const std::string heldBy = "locked now by process " + std::to_string(getpid());

const HeldLockCase heldLockCases[] = {
    {"greldock_notice",
     false,
     false,
     1,
     {heldBy, "greldock waits for it up to 30 seconds", "70 \"Permission denied\"",
      "| TRIBBS.SYS not found or corrupted."}},
    {"door_notice",
     true,
     false,
     1,
     {heldBy, "greldock-door waits for it up to 30 seconds",
      "greldock-door names the file and exits with status 5"}},
    {"door_node_lock",
     true,
     true,
     6,
     {"another node (process " + std::to_string(getpid()) + ") holds the lock on",
      "does not run greldock and exits with status 5"}},
};

void PrintTo(const HeldLockCase& c, std::ostream* out) {
    *out << c.label;
}

class CheckWithALockHeld : public ::testing::TestWithParam<HeldLockCase> {};

TEST_P(CheckWithALockHeld, NeverWaitsAndNamesTheFileAndItsHolder) {
    const HeldLockCase& c = GetParam();
    TempTree tree;
    writeHealthyTree(tree);
    tree.writeFile("node1/door32.sys", joinLines(door32Lines, "\r\n"));
    const char* held = c.nodeLock ? "BBS" : "BBS/DISPLAY/1.BBS";
    int holder = open(tree.path(held).c_str(), O_RDONLY);
    // A shared lock, as a reader takes it, is enough to keep the run waiting for the notice; the
    // lock on the directory is exclusive. If the open failed, holder is -1 and flock fails here
    // too.
    ASSERT_EQ(flock(holder, c.nodeLock ? LOCK_EX : LOCK_SH), 0);
    auto before = snapshot(tree.root());
    std::vector<std::string> arguments;
    if (c.asDoor)
        arguments = {"--dropfile", tree.path("node1/door32.sys")};
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = runCheckProgram(tree.root(), arguments);
    const auto took = std::chrono::steady_clock::now() - start;
    // Closing the descriptor gives up the lock, so it has to stay below the run of the check.
    close(holder);
    // The real run would wait 30 seconds; the bound is far above the check's time.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(run.exitStatus, c.status) << run.output;
    for (const std::string& text : c.said) EXPECT_THAT(run.output, HasSubstr(text));
    if (!c.nodeLock) {
        EXPECT_THAT(run.output, HasSubstr(tree.path("BBS/DISPLAY/1.BBS") + " is " + heldBy));
    }
    EXPECT_EQ(snapshot(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Locks, CheckWithALockHeld, ::testing::ValuesIn(heldLockCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

}  // namespace
}  // namespace greldock::testing
