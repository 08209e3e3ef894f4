// The dry run end to end, once for every way a run can end: the report names
// the real failure, the host tree is left exactly as it was, and the files,
// screen and status it predicts are what a real run in a copy of the tree gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

using namespace std::string_literals;

#include "check/dry_run.h"
#include "check/report.h"
#include "check/run_record.h"
#include "check/visible_bytes.h"
#include "check_support.h"
#include "console/console.h"
#include "real_host.h"
#include "real_questions.h"
#include "run/notice_run.h"
#include "support/faulty_files.h"
#include "support/recording_process.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One row for each case of how a run can end. The run's own exit status is not in the row: the
// test takes it from the record and compares it with a real run, while checkStatus is what the
// check returns. The name becomes part of the test's name, so it has to be free of spaces and
// punctuation.
struct EndingCase {
    std::string name;
    std::function<void(const TempTree&)> setUp;
    int failedClose;  // the close call the host refuses, 0 for none
    RunEnding ending;
    std::string endingLine;
    int checkStatus;
};

// The configuration sets the level 10. With 20 the caller's level differs and the run takes
// NoUserExit; with 10 it would end normally. The case with a refused close uses level 20 too, and
// fails at the close at the end of the run.
void withLevel(const TempTree& tree, int level) {
    writeHealthyTree(tree);
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(dropFileLines(level)));
}

std::vector<EndingCase> endingCases() {
    return {
        {"Normal", writeHealthyTree, 0, RunEnding::Normal, "normal end", 0},
        {"NoUserExit", [](const TempTree& tree) { withLevel(tree, 20); }, 0, RunEnding::NoUserExit,
         "NoUserExit: the caller's level differs", 0},
        {"ConfigTrap",
         [](const TempTree& tree) {
             writeHealthyTree(tree);
             std::filesystem::remove(tree.path("tribbs/greldock.cfg"));
         },
         0, RunEnding::TrapExit,
         "trap exit ConfigTrap after failure 53 \"File not found\" at step 3 (open the "
         "configuration file)",
         1},
        {"DropFileTrapForAMissingDisplayDirectory",
         [](const TempTree& tree) {
             writeHealthyTree(tree);
             std::filesystem::remove_all(tree.path("BBS/DISPLAY"));
         },
         0, RunEnding::TrapExit,
         "trap exit DropFileTrap after failure 76 \"Path not found\" at step 7 (open the notice "
         "file",
         1},
        {"TemplateTrap",
         [](const TempTree& tree) {
             writeHealthyTree(tree);
             std::filesystem::remove(tree.path("BBS/WELCOME.TXT"));
         },
         0, RunEnding::TrapExit,
         "trap exit TemplateTrap after failure 53 \"File not found\" at step 12 (open the message "
         "template)",
         1},
        {"UntrappedCloseFailure", [](const TempTree& tree) { withLevel(tree, 20); }, 3,
         RunEnding::Untrapped,
         "untrapped failure 57 \"Device I/O error\" at step 16 (end of run: close what is still "
         "open) while closing channel 3",
         3},
        // The exit's own message line is built too long for a text value.
        {"UntrappedFailureInsideAnExit",
         [](const TempTree& tree) {
             writeHealthyTree(tree);
             // The name of 32760 bytes still passes when the configuration is read; only the
             // message built around it is too long. The failure therefore comes at step 17, inside
             // the exit, and not at the read.
             tree.writeFile("tribbs/greldock.cfg",
                            "C:\\BBS\r\n10\r\n" + std::string(32760, 'W') + "\r\n");
         },
         0, RunEnding::Untrapped,
         "untrapped failure 5 \"Illegal function call\" at step 17 (exit message)", 3},
    };
}

// Regular files below a root by relative path, with their bytes.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& [path, state] : snapshot(root)) {
        // Directories are passed over before the path is cut. With the root /tmp/a the path
        // /tmp/a/BBS/X becomes BBS/X, so files of two trees can be compared; the root itself would
        // be too short for substr, which would throw.
        if (S_ISREG(state.mode))
            files[path.substr(root.size() + 1)] = state.content;
    }
    return files;
}

struct RealRun {
    int exitStatus;
    std::string screen;
};

RealRun runReally(const TempTree& copy, int failedClose) {
    // Without a fault the built program runs as a process of its own. A refused close is arranged
    // through the host object, so that case runs NoticeRun inside the test, with a recording
    // process that collects the screen.
    if (failedClose == 0) {
        ProgramRun run = runProgram(copy.root());
        return {run.exitStatus, run.output};
    }
    RealFiles posix;
    TreeFiles host(posix, copy.root());
    FaultyFiles faults(host);
    faults.failCall(HostCall::Close, failedClose, EIO);
    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun run(faults, host.environment(), process, *console);
    int status = run.run();
    return {status, process.output};
}

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.name;
}

class EachEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EachEnding, ReportsTheRealCauseChangesNothingAndPredictsTheRealRun) {
    const EndingCase& c = GetParam();
    TempTree tree;
    c.setUp(tree);
    TreeSnapshot before = snapshot(tree.root());

    RealFiles posix;
    TreeFiles host(posix, tree.root());
    RealQuestions questions;
    DryRun dryRun(host, host.environment(), questions);
    // The fault lies above the overlay, where the run's own calls arrive, so the third close here
    // is the third close of the run in runReally as well. Below the overlay the count would be of
    // what the overlay passes on to the host.
    FaultyFiles faults(dryRun.overlay());
    if (c.failedClose != 0)
        faults.failCall(HostCall::Close, c.failedClose, EIO);
    CheckResult result = dryRun.run(faults);
    std::string report = formatReport(result, false);

    EXPECT_EQ(result.record.ending(), c.ending);
    EXPECT_THAT(report, HasSubstr(c.endingLine));
    EXPECT_EQ(exitStatusOf(result), c.checkStatus);
    EXPECT_EQ(snapshot(tree.root()), before) << "the dry run changed the host tree";

    TempTree copy;
    copyTree(tree, copy);
    std::map<std::string, std::string> original = filesBelow(copy.root());
    RealRun real = runReally(copy, c.failedClose);
    EXPECT_EQ(real.exitStatus, result.record.exitStatus());
    EXPECT_EQ(visibleBytes(real.screen), visibleBytes(result.screen));

    std::map<std::string, std::string> predicted;
    for (const PredictedFile& file : result.files) {
        predicted[file.hostPath.substr(tree.root().size() + 1)] = file.content;
    }
    for (const auto& [path, content] : filesBelow(copy.root())) {
        auto old = original.find(path);
        // A file counts as written if it is new or its bytes differ. One rewritten with the same
        // bytes cannot be told from an untouched one, so it is compared when it was predicted but
        // never demanded.
        bool written = old == original.end() || old->second != content;
        if (written || predicted.count(path) != 0) {
            // This has to be an ASSERT: for a path that is missing, predicted[path] would add an
            // empty entry, which the loop below would then take for a prediction.
            ASSERT_EQ(predicted.count(path), 1u) << path << " was written but not predicted";
            EXPECT_EQ(visibleBytes(predicted[path]), visibleBytes(content)) << path;
        }
    }
    for (const auto& [path, content] : predicted) {
        EXPECT_TRUE(std::filesystem::exists(copy.path(path))) << path << " predicted, not written";
    }
}

INSTANTIATE_TEST_SUITE_P(DryRun, EachEnding, ::testing::ValuesIn(endingCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// A field longer than any value the run accepts is shown by its start and its
// length, and its read fails as the run's does; the value is never held whole.
TEST(DryRunFields, AFieldFarTooLongIsShownByItsStartAndLength) {
    TempTree tree;
    writeHealthyTree(tree);
    std::vector<std::string> lines = dropFileLines();
    lines[1] = std::string(40000, 'N');
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines, "\r\n"));
    CheckResult result = dryRunOf(tree);

    ASSERT_TRUE(result.callerFields);
    const ReplayedField& name = result.callerFields->fields.at(1);
    EXPECT_EQ(name.failure, FailureNumber::IllegalFunctionCall);
    // 40000 letters and the CR LF make 40002 bytes. The size counts them all although only
    // replayedFieldBytes of them are kept, and the read goes on to the line end.
    EXPECT_EQ(name.size, 40002u);
    EXPECT_EQ(name.bytes.size(), replayedFieldBytes);
    EXPECT_TRUE(name.endsAtLineEnd);
    EXPECT_THAT(formatReport(result, false),
                HasSubstr("N\" and " + std::to_string(40002 - replayedFieldBytes) +
                          " bytes more, not shown, failed: 5 \"Illegal function call\""));
}

TEST(DryRunFields, ShowEveryFieldAsTheRunReadIt) {
    TempTree tree;
    writeHealthyTree(tree);
    CheckResult result = dryRunOf(tree);

    ASSERT_TRUE(result.configFields && result.record.config());
    const std::vector<ReplayedField>& config = result.configFields->fields;
    ASSERT_EQ(config.size(), 3u);
    EXPECT_EQ(config[0].text, result.record.config()->bbsPath);
    EXPECT_EQ(config[1].int16, result.record.config()->unvalidatedLevel);
    EXPECT_EQ(config[2].text, result.record.config()->templateName);

    ASSERT_TRUE(result.callerFields && result.record.caller());
    const std::vector<ReplayedField>& fields = result.callerFields->fields;
    const CallerInfo& caller = *result.record.caller();
    // One line can hold two fields: the comma in "SPRINGFIELD, IL" ends the city, and the state
    // takes the rest with the blank and the line end. So there is one field more than there are
    // lines.
    ASSERT_EQ(fields.size(), 21u);
    EXPECT_EQ(fields[0].text, caller.userNumber);
    EXPECT_EQ(fields[3].int16, caller.securityLevel);
    EXPECT_EQ(fields[8].text, caller.city);
    EXPECT_EQ(fields[9].text, caller.state);
    EXPECT_EQ(fields[11].float32, caller.node);
    EXPECT_EQ(fields[13].float32, caller.baud);
    EXPECT_EQ(fields[19].text, caller.alias);
    EXPECT_EQ(fields[20].text, caller.ripscrip);
    EXPECT_EQ(fields[8].bytes, "SPRINGFIELD,");
    EXPECT_EQ(fields[9].bytes, " IL\r\n");

    std::string report = formatReport(result, false);
    // The report numbers fields from 1 and the vector from 0, so fields[8] is shown as 9 and
    // fields[13] as 14.
    EXPECT_THAT(report, HasSubstr("  9 city             text    from \"SPRINGFIELD,\", value "
                                  "\"SPRINGFIELD\""));
    EXPECT_THAT(report, HasSubstr("  4 securityLevel    int16   from \"10<CR><LF>\", value 10"));
    EXPECT_THAT(report, HasSubstr(" 14 baud             float32 from \"14400<CR><LF>\", value "
                                  "14400"));
    EXPECT_THAT(report, HasSubstr("securityLevel 10, unvalidatedLevel 10: equal"));
}

TEST(DryRunFields, ShowControlBytesAndStopWhereTheReadFailed) {
    TempTree tree;
    writeHealthyTree(tree);
    std::vector<std::string> lines = dropFileLines();
    // The suffix s keeps the bytes after the NUL; a plain literal would end at it and the name
    // would be SAMPLE, a tab and CAL.
    lines[1] = "SAMPLE\tCAL\0LER"s;
    lines.resize(18);  // 19 fields
    std::string drop = joinLines(lines);
    // The 18 lines fill fields 1 to 19, and the lone CR is enough to end the last. Field 20
    // therefore finds no bytes at all and fails with 62, and field 21 is never tried.
    drop.pop_back();  // the last line ends in a lone CR
    tree.writeFile("BBS/TRIBBS.SYS", drop);
    CheckResult result = dryRunOf(tree);
    std::string report = formatReport(result, false);

    EXPECT_THAT(report, HasSubstr("from \"SAMPLE<TAB>CAL<NUL>LER<CR><LF>\""));
    EXPECT_THAT(report, HasSubstr(" 20 alias            text    from \"\" and the end of the file, "
                                  "failed: 62 \"Input past end of file\""));
    EXPECT_THAT(report, HasSubstr("fields 21 to 21 are not read"));
    EXPECT_THAT(report, HasSubstr("at step 8 (read the drop file)"));
}

TEST(DryRunFields, StopWhereARefusedReadStoppedTheRun) {
    TempTree tree;
    writeHealthyTree(tree);
    RealFiles posix;
    TreeFiles host(posix, tree.root());
    RealQuestions questions;
    DryRun dryRun(host, host.environment(), questions);
    FaultyFiles faults(dryRun.overlay());
    faults.failCall(HostCall::Read, 2, EIO);  // the first read of the drop file
    CheckResult result = dryRun.run(faults);

    ASSERT_TRUE(result.callerFields);
    // The drop file on disk is whole, yet one field is listed, the one whose read was refused. EIO
    // has become failure 57.
    ASSERT_EQ(result.callerFields->fields.size(), 1u);
    EXPECT_EQ(result.callerFields->fields[0].failure, FailureNumber::DeviceIoError);
    EXPECT_THAT(
        formatReport(result, false),
        HasSubstr("trap exit DropFileTrap after failure 57 \"Device I/O error\" at step 8"));
}

TEST(DryRunFiles, TellWhetherEachFileWouldChange) {
    TempTree tree;
    writeHealthyTree(tree);
    tree.writeFile("BBS/DISPLAY/57.BBS", welcomeText);  // what the copy writes again
    std::string report = formatReport(dryRunOf(tree), true);

    // The old sizes follow from the constants in check_support.h: the old notice is 31 characters
    // and CR LF, 33 bytes; the template's lines are 10 and 35 bytes, 45 together. The display file
    // is reported although its bytes stay the same.
    EXPECT_THAT(report, HasSubstr("C:\\BBS\\DISPLAY\\1.BBS = " + tree.path("BBS/DISPLAY/1.BBS") +
                                  "\n    would hold 399 bytes; it holds 33 bytes now"));
    EXPECT_THAT(report, HasSubstr("DISPLAY\\57.BBS = " + tree.path("BBS/DISPLAY/57.BBS") +
                                  "\n    would hold 45 bytes; it holds 45 bytes now"));
    EXPECT_THAT(report, HasSubstr("    | @X0BUser #: 57\n"));
    EXPECT_THAT(report, HasSubstr("    | The sysop will validate you soon.\n"));
}

TEST(DryRunFiles, ShowNoBytesWithoutAsking) {
    TempTree tree;
    writeHealthyTree(tree);
    // The test above finds this line when the second argument is true; with false the report
    // leaves the bytes of the files out.
    EXPECT_THAT(formatReport(dryRunOf(tree), false), Not(HasSubstr("| @X0BUser #: 57")));
}

}  // namespace
}  // namespace greldock::testing
