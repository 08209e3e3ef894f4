// Runs the whole program in-process once for every host call a run makes,
// failing that one call, and checks the outcome against the rules: the exit of
// the trap in force at that call (or the untrapped report at the end of the
// run), what the notice file and the caller's display file hold, and that
// every channel and descriptor is closed at the end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "real_host.h"
#include "run/exits.h"
#include "run/notice_run.h"
#include "support/faulty_environment.h"
#include "support/faulty_files.h"
#include "support/in_place_files.h"
#include "support/recording_process.h"
#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

const std::string oldNotice = "OLD NOTICE FROM AN EARLIER CALL\r\n";
const char* const noticePath = "BBS/DISPLAY/1.BBS";
const char* const displayPath = "BBS/DISPLAY/57.BBS";

struct Scenario {
    std::string name;
    bool replacing;            // files are written as new files that replace the old; else in place
    std::string dropFileName;  // long texts make a notice block of more than 512 bytes
    std::string alias;
    int callerLevel;
    std::string templateText;
    bool validated() const { return callerLevel != 10; }
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

std::string lines(int count, int length) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(static_cast<std::size_t>(length), char('a' + i % 26)) + "\r\n";
    return text;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> runs;
    for (bool replacing : {false, true}) {
        std::string host = replacing ? "Replacing" : "InPlace";
        runs.push_back({"UnvalidatedCaller" + host, replacing, "SAMPLE CALLER", "NIGHT OWL", 10,
                        lines(3, 20)});
        runs.push_back(
            {"ValidatedCaller" + host, replacing, "SAMPLE CALLER", "NIGHT OWL", 20, lines(3, 20)});
        runs.push_back({"TemplateOfSeveralBlocks" + host, replacing, "SAMPLE CALLER", "NIGHT OWL",
                        10, lines(30, 78)});
        runs.push_back({"NoticeOverOneBlock" + host, replacing, std::string(300, 'N'),
                        std::string(300, 'A'), 10, lines(3, 20)});
    }
    return runs;
}

void writeTree(const TempTree& tree, const Scenario& scenario) {
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile("BBS/TRIBBS.SYS",
                   crlfLines(usualLayoutDropLines({.userName = scenario.dropFileName,
                                                   .level = std::to_string(scenario.callerLevel),
                                                   .alias = scenario.alias})));
    tree.writeFile("BBS/WELCOME.TXT", scenario.templateText);
    tree.writeFile(noticePath, oldNotice);
}

// What the program knew when it made one host call.
struct CallContext {
    HostCall kind;
    int nth;
    Step step;
    Trap trap;
    bool dispatches;
    int channel;  // the channel the call is for, 0 when it is for none
    bool displayFileExists;
    bool onReplacement = false;       // a call on the new file that is to replace the channel's
    bool replacementIsEmpty = false;  // and nothing has been written to that file yet
};

struct Fault {
    int error;  // 0 for a short write
    std::string label;
};

std::vector<Fault> faultsFor(HostCall kind) {
    switch (kind) {
        case HostCall::Write:
            return {{EIO, "refused"}, {ENOSPC, "disk full"}, {0, "short"}};
        case HostCall::Create:
            return {{ENOSPC, "directory full"}};
        case HostCall::OpenForReading:
        case HostCall::OpenForWriting:
            return {{EACCES, "refused"}};
        default:
            return {{EIO, "refused"}};
    }
}

std::string kindName(HostCall kind) {
    switch (kind) {
        case HostCall::WorkingDirectory:
            return "working directory";
        case HostCall::Inspect:
            return "inspect";
        case HostCall::FindEntry:
            return "find entry";
        case HostCall::CheckListable:
            return "check listable";
        case HostCall::Describe:
            return "describe";
        case HostCall::ListDirectory:
            return "list directory";
        case HostCall::OpenForReading:
            return "open for reading";
        case HostCall::OpenForWriting:
            return "open for writing";
        case HostCall::Create:
            return "create";
        case HostCall::Read:
            return "read";
        case HostCall::Write:
            return "write";
        case HostCall::Truncate:
            return "truncate";
        case HostCall::Close:
            return "close";
        case HostCall::ListEnvironment:
            return "list environment";
        case HostCall::ReadVariable:
            return "read variable";
        case HostCall::OpenReplacement:
            return "open replacement";
        case HostCall::CommitReplacement:
            return "commit replacement";
    }
    return "?";
}

struct RunOutcome {
    int status = -1;
    std::string screen;
    std::vector<CallContext> calls;
    int descriptorsLeftOpen = 0;
    bool channelsLeftOpen = false;
};

RunOutcome runOnce(const TempTree& tree, bool replacing, const std::optional<CallContext>& failing,
                   const Fault& fault) {
    RealFiles real;
    TreeFiles rooted(real, tree.root());
    InPlaceFiles inPlace(rooted);
    FaultyFiles files = replacing ? FaultyFiles(rooted) : FaultyFiles(inPlace);
    FaultyEnvironment environment(rooted.environment(), files.plan());
    if (failing) {
        if (failing->kind == HostCall::Write && fault.error == 0) {
            files.shortenWrite(failing->nth, 256);
        } else {
            files.failCall(failing->kind, failing->nth, fault.error);
        }
    }
    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    RunOutcome outcome;
    NoticeRun* current = nullptr;
    auto observeCall = [&](HostCall kind, int nth, int descriptor) {
        CallContext context{kind, nth, Step::None, Trap::None, false, 0, tree.exists(displayPath)};
        if (current != nullptr) {
            context.step = current->currentStep();
            context.trap = current->traps().trapInForce();
            context.dispatches = current->traps().dispatches();
            context.channel = channelOpenedAt(context.step);
            for (int number : current->channels().openNumbers()) {
                const FileChannel* channel = current->channels().find(number);
                if (channel->handle == descriptor)
                    context.channel = number;
                if (channel->replacement == descriptor && descriptor >= 0) {
                    context.channel = number;
                    context.onReplacement = true;
                    context.replacementIsEmpty = !channel->replacementHoldsBytes;
                }
            }
        }
        outcome.calls.push_back(context);
    };
    files.observeCalls(observeCall);
    environment.observeCalls([&](HostCall kind, int nth) { observeCall(kind, nth, -1); });
    NoticeRun run(files, environment, process, *console);
    current = &run;
    outcome.status = run.run();
    outcome.screen = process.output;
    outcome.descriptorsLeftOpen = files.openDescriptors();
    outcome.channelsLeftOpen = !run.channels().openNumbers().empty();
    return outcome;
}

std::string exitLines(Trap trap) {
    switch (trap) {
        case Trap::ConfigTrap:
            return configTrapLines;
        case Trap::DropFileTrap:
            return dropFileTrapLines;
        case Trap::TemplateTrap:
            return templateTrapLines("WELCOME.TXT");
        case Trap::None:
            return "";
    }
    return "";
}

// The failure an end of run meets when the one failed call comes after every
// trap has been spent: only the writes of buffered bytes are left then.
FailureNumber untrappedFailureFor(HostCall kind, const Fault& fault) {
    bool storing = kind == HostCall::Write || kind == HostCall::Close || kind == HostCall::Truncate;
    if (fault.error == 0 || (fault.error == ENOSPC && storing))
        return FailureNumber::DiskFull;
    if (fault.error == EACCES)
        return FailureNumber::PathFileAccessError;
    return FailureNumber::DeviceIoError;
}

enum class FileState { Untouched, Absent, Empty, Prefix, Full };

// What the notice file holds after a run whose one failed call had this context.
FileState noticeAfter(const CallContext& call, bool validated) {
    bool cutOrWrite = call.channel == noticeChannel &&
                      (call.kind == HostCall::Write || call.kind == HostCall::Truncate);
    if (call.step <= Step::OpenNotice)
        return FileState::Untouched;  // the notice file was not open yet
    if (call.step == Step::ReadCallerInfo)
        return FileState::Empty;  // opened, so emptied, but no block written
    // A refused replacement leaves the old notice; a refused close of the new
    // file comes after it took the old one's place.
    if (call.channel == noticeChannel && call.kind == HostCall::CommitReplacement)
        return FileState::Untouched;
    if (validated) {
        // Only the end of the run is left: a refused cut leaves the old notice in place.
        return call.kind == HostCall::Truncate && call.channel == noticeChannel
                   ? FileState::Untouched
                   : FileState::Empty;
    }
    if (cutOrWrite && call.step == Step::WriteNotice)
        return FileState::Prefix;  // the end of the run cuts again
    if (cutOrWrite && call.kind == HostCall::Truncate)
        return FileState::Untouched;
    if (cutOrWrite)
        return FileState::Prefix;
    return FileState::Full;
}

FileState displayAfter(const CallContext& call, bool validated) {
    if (validated || call.step < Step::OpenDisplayFile)
        return FileState::Absent;
    // A file created before its open was refused stays, empty.
    if (call.step == Step::OpenDisplayFile)
        return call.displayFileExists ? FileState::Empty : FileState::Absent;
    // The file created empty at the open stays so when its new file cannot replace it.
    if (call.channel == displayChannel && call.kind == HostCall::CommitReplacement)
        return FileState::Empty;
    if (call.step == Step::CopyTemplate)
        return FileState::Prefix;
    bool cutOrWrite = call.channel == displayChannel &&
                      (call.kind == HostCall::Write || call.kind == HostCall::Truncate);
    return cutOrWrite ? FileState::Prefix : FileState::Full;
}

void expectFile(const TempTree& tree, const char* path, FileState state, const std::string& full,
                const std::string& what) {
    SCOPED_TRACE(what + " " + path);
    if (state == FileState::Absent) {
        EXPECT_FALSE(tree.exists(path));
        return;
    }
    ASSERT_TRUE(tree.exists(path));
    std::string content = tree.readFile(path);
    switch (state) {
        case FileState::Untouched:
            EXPECT_EQ(content, oldNotice);
            break;
        case FileState::Empty:
            EXPECT_EQ(content, "");
            break;
        case FileState::Full:
            EXPECT_EQ(content, full);
            break;
        case FileState::Prefix:
            EXPECT_EQ(content, full.substr(0, content.size())) << "not a prefix of the full file";
            break;
        case FileState::Absent:
            break;
    }
}

class FaultSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultSweep, EveryFailedHostCallEndsAsTheRulesSay) {
    const Scenario& scenario = GetParam();
    const bool validated = scenario.validated();
    TempTree baselineTree;
    writeTree(baselineTree, scenario);
    RunOutcome baseline = runOnce(baselineTree, scenario.replacing, std::nullopt, {});
    ASSERT_EQ(baseline.status, 0);
    ASSERT_EQ(baseline.screen, bannerBytes + (validated ? noUserLines : ""));
    const std::string fullNotice = baselineTree.readFile(noticePath);
    if (!validated) {
        ASSERT_EQ(fullNotice.rfind("@X0B========================================\r\n", 0), 0u);
        ASSERT_EQ(baselineTree.readFile(displayPath), scenario.templateText);
    }
    const std::vector<std::string> baselineFiles = baselineTree.listAll();

    int failedCalls = 0;
    for (const CallContext& call : baseline.calls) {
        for (const Fault& fault : faultsFor(call.kind)) {
            std::string what = kindName(call.kind) + " #" + std::to_string(call.nth) + " (step " +
                               std::to_string(stepNumber(call.step)) + ", " + fault.label + ")";
            SCOPED_TRACE(what);
            TempTree tree;
            writeTree(tree, scenario);
            RunOutcome outcome = runOnce(tree, scenario.replacing, call, fault);
            ++failedCalls;

            EXPECT_EQ(outcome.descriptorsLeftOpen, 0);
            EXPECT_FALSE(outcome.channelsLeftOpen);

            // The drive table comes from one listing of the environment.
            bool driveCLost = call.kind == HostCall::ListEnvironment;
            // On Windows the drive table first looks at the root of every letter;
            // a refused look leaves that letter without a drive of the host's,
            // and drive C: is mapped here either way.
            bool driveRootLook = call.kind == HostCall::Inspect && stepNumber(call.step) == 0;
            // A refused replacement is written in place, and so is a new file
            // whose first write finds no room: the run goes on as if nothing failed.
            bool noRoom = fault.error == 0 || fault.error == ENOSPC;
            bool writtenInPlaceInstead =
                call.kind == HostCall::OpenReplacement ||
                (call.kind == HostCall::Write && call.replacementIsEmpty && noRoom);
            if (call.kind == HostCall::WorkingDirectory || driveRootLook || writtenInPlaceInstead) {
                // Nothing depends on it here: drive C: is mapped and current either way.
                EXPECT_EQ(outcome.status, 0);
                EXPECT_EQ(outcome.screen, baseline.screen);
                EXPECT_EQ(tree.listAll(), baselineFiles);
                EXPECT_EQ(tree.readFile(noticePath), fullNotice);
                if (!validated) {
                    EXPECT_EQ(tree.readFile(displayPath), scenario.templateText);
                }
                continue;
            }
            if (driveCLost) {
                // Drive C: falls back to the host root, where no configuration lies.
                EXPECT_EQ(outcome.screen, bannerBytes + exitLines(Trap::ConfigTrap));
                EXPECT_EQ(tree.readFile(noticePath), oldNotice);
                continue;
            }

            if (call.dispatches) {
                EXPECT_EQ(outcome.status, 0);
                EXPECT_EQ(outcome.screen, bannerBytes + exitLines(call.trap));
            } else {
                FailureNumber failure = untrappedFailureFor(call.kind, fault);
                EXPECT_EQ(outcome.status, 255);
                std::string report = "\r\n" + std::string(failureMessage(failure)) +
                                     " in line No line number in module GRELDOCK at address ";
                EXPECT_EQ(outcome.screen.rfind(bannerBytes + noUserLines + report, 0), 0u)
                    << outcome.screen;
            }
            expectFile(tree, noticePath, noticeAfter(call, validated), fullNotice, what);
            expectFile(tree, displayPath, displayAfter(call, validated), scenario.templateText,
                       what);
            for (const std::string& name : tree.listAll()) {
                EXPECT_TRUE(std::find(baselineFiles.begin(), baselineFiles.end(), name) !=
                            baselineFiles.end())
                    << "unexpected file " << name;
            }
        }
    }
    std::printf("[ sweep    ] %s: %zu host calls in a run, %d runs with one call failed\n",
                scenario.name.c_str(), baseline.calls.size(), failedCalls);
}

// The template is missing while the whole notice block is still buffered, and
// the disk is full when the end of the run writes it out: the template's exit,
// then the untrapped report, then the key prompt on a terminal only.
// On a host that writes the file in place, as the full disk is faked here at
// the first write, whatever file that write goes to.
TEST(EndOfRunOnAFullDisk, ReportsTheNoticeThatCouldNotBeStoredAfterTheTemplateExit) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "on a terminal" : "redirected");
        TempTree tree;
        writeTree(tree, scenarios().front());
        std::remove(tree.path("BBS/WELCOME.TXT").c_str());
        RealFiles real;
        TreeFiles rooted(real, tree.root());
        InPlaceFiles inPlace(rooted);
        FaultyFiles files(inPlace);
        files.shortenWrite(1, 0);
        RecordingProcess process;
        process.inputIsTerminal = process.outputIsTerminal = terminal;
        std::unique_ptr<Console> console = openConsole(process);
        std::string shown;
        int status;
        {
            NoticeRun run(files, rooted.environment(), process, *console);
            status = run.run();
            EXPECT_TRUE(run.channels().openNumbers().empty());
        }
        EXPECT_EQ(status, 255);
        EXPECT_EQ(process.keyPrompts, terminal ? 1 : 0);
        EXPECT_EQ(files.openDescriptors(), 0);
        if (!terminal) {
            // A terminal gets colours around the same texts; the plain bytes show the order.
            std::string report =
                "\r\nDisk full in line No line number in module GRELDOCK at address ";
            EXPECT_EQ(process.output.rfind(bannerBytes + exitLines(Trap::TemplateTrap) + report, 0),
                      0u)
                << process.output;
        }
        EXPECT_EQ(tree.readFile(noticePath), "");
        EXPECT_FALSE(tree.exists(displayPath));
    }
}

// An unvalidated caller's whole run takes every step of the table in its
// order, each under the table's trap; the end of the run keeps the last one.
TEST(RunSteps, AWholeRunTakesTheTablesStepsInOrderUnderTheirTraps) {
    TempTree tree;
    writeTree(tree, scenarios().front());
    RealFiles real;
    TreeFiles rooted(real, tree.root());
    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    struct StepsSeen final : RunObserver {
        std::vector<std::pair<Step, Trap>> seen;
        void stepBegins(Step step, Trap trapInForce) override {
            seen.emplace_back(step, trapInForce);
        }
    } observer;
    NoticeRun run(rooted, rooted.environment(), process, *console);
    run.setObserver(&observer);
    ASSERT_EQ(run.run(), 0);
    std::vector<std::pair<Step, Trap>> expected;
    for (const StepPlan& plan : runSteps()) {
        if (plan.step != Step::ExitMessage)
            expected.emplace_back(plan.step, plan.keepsTrap ? Trap::TemplateTrap : plan.trap);
    }
    EXPECT_EQ(observer.seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweep, ::testing::ValuesIn(scenarios()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

}  // namespace
}  // namespace greldock::testing
