// greldock-check --dropfile against the built greldock-door on a copy of the
// same tree: the classic TRIBBS.SYS the check shows and the notice it predicts
// are the bytes greldock-door writes, and the check leaves its tree exactly as
// it was (no temporary file, no lock file). Drop files greldock-door refuses
// give the check's own status for that, with the reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_program.h"
#include "check_support.h"
#include "support/door_board.h"
#include "support/door_forms.h"
#include "support/door_program.h"
#include "support/refused_drop_files.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// greldock-check's status when greldock-door would refuse the drop file.
constexpr int doorWouldRefuse = 6;

struct PreviewCase {
    const char* label;
    std::vector<std::string> doorArguments;  // the drop file, and --format if any
    std::string dropFile;                    // where the drop file lies in the tree
    std::vector<std::string> lines;
    const char* lineEnd;
    int unvalidatedLevel;  // the caller's level, so that a notice is written
    const char* formShown;
};

const PreviewCase previewCases[] = {
    {"door32_sys",
     {"node1/DOOR32.SYS"},
     "node1/DOOR32.SYS",
     door32Lines,
     "\r\n",
     20,
     "form DOOR32.SYS, from the file's name"},
    {"door_sys_52",
     {"node1/door.sys"},
     "node1/door.sys",
     door52Lines,
     "\r\n",
     10,
     "form DOOR.SYS (52-line form), from the file's name"},
    {"tribbs_sys_lf_chosen",
     {"--format", "tribbs", "node1/caller.txt"},
     "node1/caller.txt",
     tribbsLines,
     "\n",
     10,
     "form TRIBBS.SYS, as chosen with --format"},
};

void PrintTo(const PreviewCase& c, std::ostream* out) {
    *out << c.label;
}

std::vector<std::string> checkArguments(const PreviewCase& c, std::vector<std::string> more) {
    std::vector<std::string> arguments = more;
    for (std::size_t i = 0; i + 1 < c.doorArguments.size(); i += 2) {
        arguments.push_back(c.doorArguments[i]);
        arguments.push_back(c.doorArguments[i + 1]);
    }
    arguments.push_back("--dropfile");
    arguments.push_back(c.doorArguments.back());
    return arguments;
}

class DropFilePreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(DropFilePreview, ShowsTheBytesAndTheNoticeGreldockDoorWritesAndChangesNothing) {
    const PreviewCase& c = GetParam();
    TempTree tree;
    writeBoard(tree, c.unvalidatedLevel);
    tree.writeFile("BBS/DISPLAY/1.BBS", oldNotice);
    tree.writeFile(c.dropFile, joinLines(c.lines, c.lineEnd));
    TempTree doorTree;
    copyTree(tree, doorTree);
    auto before = snapshot(tree.root());

    ProgramRun report = runCheckProgram(tree.root(), checkArguments(c, {}));
    ProgramRun classic = runCheckProgram(tree.root(), checkArguments(c, {"--show=raw:TRIBBS.SYS"}));
    ProgramRun notice = runCheckProgram(tree.root(), checkArguments(c, {"--show=raw:1.BBS"}));
    EXPECT_EQ(snapshot(tree.root()), before);

    DoorProgramRun door = runDoorProgram(doorTree.root(), c.doorArguments);
    ASSERT_EQ(door.exitStatus, 0) << door.standardError;
    EXPECT_EQ(report.exitStatus, 0) << report.output;
    EXPECT_THAT(report.output, HasSubstr(c.formShown));
    EXPECT_THAT(report.output, HasSubstr("it is created as " + tree.path("BBS/TRIBBS.SYS")));
    EXPECT_EQ(classic.exitStatus, 0);
    EXPECT_EQ(classic.output, doorTree.readFile("BBS/TRIBBS.SYS"));
    EXPECT_EQ(notice.exitStatus, 0);
    EXPECT_EQ(notice.output, doorTree.readFile("BBS/DISPLAY/1.BBS"));
}

INSTANTIATE_TEST_SUITE_P(EachForm, DropFilePreview, ::testing::ValuesIn(previewCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// Each mapped value says where it comes from; the password is never taken.
TEST(DropFilePreviewReport, ShowsEachValueWithItsSource) {
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("BBS/tribbs.sys", "an earlier caller\r\n");
    tree.writeFile("node1/door.sys", joinLines(door52Lines));
    ProgramRun run = runCheckProgram(tree.root(), {"--dropfile", "node1/door.sys"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("      1 userNumber       line 26 \"42\", value \"42\"\n"));
    EXPECT_THAT(run.output, HasSubstr("      3 ignoredText3     never taken from the drop file"));
    EXPECT_THAT(run.output, HasSubstr("      6 ansi             worked out from the lines: \"Y\""));
    EXPECT_THAT(run.output, HasSubstr("    | Springfield, IL\n"));
    EXPECT_THAT(run.output, Not(HasSubstr("secret")));
    // An existing drop file keeps its spelling, and the run reads the new one.
    EXPECT_THAT(run.output, HasSubstr("it replaces " + tree.path("BBS/tribbs.sys")));
    EXPECT_THAT(run.output, HasSubstr("Johnny"));
}

class RefusedDropFile : public ::testing::TestWithParam<DropFileRefusal> {};

TEST_P(RefusedDropFile, GivesItsOwnStatusAndTheReasonAndChangesNothing) {
    const DropFileRefusal& refusal = GetParam();
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(dropFileLines()));
    if (refusal.kind == DropFileRefusal::Kind::Directory)
        tree.makeDirectory(refusal.path);
    else if (refusal.kind == DropFileRefusal::Kind::Bytes)
        tree.writeFile(refusal.path, refusal.bytes);
    auto before = snapshot(tree.root());
    ProgramRun run = runCheckProgram(tree.root(), {"--dropfile", refusal.path});
    EXPECT_EQ(run.exitStatus, doorWouldRefuse) << run.output;
    EXPECT_THAT(run.output, HasSubstr("greldock-door refuses it: "));
    EXPECT_THAT(run.output, HasSubstr(refusal.reasonPart));
    EXPECT_THAT(run.output, HasSubstr("exits with status 4"));
    EXPECT_THAT(run.output, Not(HasSubstr("\nRun\n")));
    // With --show=raw there are no bytes to show: the reason alone is said.
    ProgramRun raw = runCheckProgram(tree.root(), {"--dropfile", refusal.path, "--show=raw"});
    EXPECT_EQ(raw.exitStatus, doorWouldRefuse) << raw.output;
    EXPECT_THAT(raw.output,
                StartsWith("greldock-check: greldock-door would stop before the run: "));
    EXPECT_THAT(raw.output, HasSubstr(refusal.reasonPart));
    EXPECT_EQ(snapshot(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(DropFilePreview, RefusedDropFile, ::testing::ValuesIn(dropFileRefusals()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

TEST(DropFilePreviewArguments, FormatWithoutADropFileIsAWrongArgument) {
    TempTree tree;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--format", "door"},
                                                      {"--dropfile"},
                                                      {"--dropfile", "x", "--format", "dorinfo"}}) {
        ProgramRun run = runCheckProgram(tree.root(), arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments.back();
        EXPECT_THAT(run.output, HasSubstr("usage: greldock-check"));
    }
}

}  // namespace
}  // namespace greldock::testing
