// The built greldock-check: its arguments, its exit status for each kind of
// ending, and a host tree left exactly as it was.

#include "check_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "check_support.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(CheckProgram, ExplainsItselfWithHelp) {
    TempTree tree;
    ProgramRun run = runCheckProgram(tree.root(), {"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.output, StartsWith("usage: greldock-check [--show | --show=raw[:NAME]]"));
    EXPECT_THAT(run.output, HasSubstr("nothing on\ndisk is created, changed or emptied"));
    EXPECT_THAT(run.output, HasSubstr("4 the check itself could not look"));
    // Help needs no board: it answers in an empty tree and leaves it empty.
    EXPECT_TRUE(tree.listAll().empty());
}

TEST(CheckProgram, TellsItsVersion) {
    TempTree tree;
    ProgramRun run = runCheckProgram(tree.root(), {"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    // The version macro is a string literal, joined to its neighbours by the compiler.
    EXPECT_EQ(run.output, "greldock-check " GRELDOCK_VERSION_TEXT "\n");
}

TEST(CheckProgram, RefusesAnyOtherArgument) {
    TempTree tree;
    // The first list spells out its type because the loop deduces the element type from it; bare
    // inner braces give none. "-h" is refused as well: help has just its long form.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"extra"}, {"--show", "-h"}, {"--show=hex"}}) {
        ProgramRun run = runCheckProgram(tree.root(), arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments.back();
        EXPECT_THAT(run.output, HasSubstr("usage: greldock-check [--show"));
        // "Drives" belongs to the report, so its absence shows that the check stopped at the
        // arguments.
        EXPECT_THAT(run.output, Not(HasSubstr("Drives")));
    }
}

struct StatusCase {
    std::string name;
    // Changes the healthy tree into the one the case needs; the normal case leaves it alone.
    std::function<void(const TempTree&)> spoil;
    int status;
    // Part of the expected report. It is needed beside the status because a normal end and the
    // no-user exit both give 0.
    std::string ending;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class EachStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(EachStatus, TellsHowTheRunWouldEndAndChangesNothing) {
    TempTree tree;
    writeHealthyTree(tree);
    GetParam().spoil(tree);
    // Taken after spoil, so the comparison at the end covers the check's own doings and not the
    // preparation.
    auto before = snapshot(tree.root());
    ProgramRun run = runCheckProgram(tree.root());
    EXPECT_EQ(run.exitStatus, GetParam().status);
    EXPECT_THAT(run.output, HasSubstr(GetParam().ending));
    EXPECT_EQ(snapshot(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    CheckProgram, EachStatus,
    ::testing::Values(
        StatusCase{"Normal", [](const TempTree&) {}, 0, "normal end"},
        StatusCase{"NoUser",
                   [](const TempTree& tree) {
                       tree.writeFile("BBS/TRIBBS.SYS", joinLines(dropFileLines(99)));
                   },
                   0, "NoUserExit"},
        StatusCase{
            "TrapExit",
            [](const TempTree& tree) { std::filesystem::remove_all(tree.path("BBS/DISPLAY")); }, 1,
            "trap exit DropFileTrap after failure 76 \"Path not found\" at step 7"},
        StatusCase{"Untrapped",
                   [](const TempTree& tree) {
                       // The 32760-byte name fits a text by itself, with 7 bytes to spare below
                       // maxTextLength. Failure 5 is the one joinText raises for a result above
                       // that limit.
                       tree.writeFile("tribbs/greldock.cfg",
                                      "C:\\BBS\r\n10\r\n" + std::string(32760, 'W') + "\r\n");
                   },
                   3, "untrapped failure 5 \"Illegal function call\" at step 17"}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(CheckProgram, ShowsTheBytesOfTheFilesItWouldWriteWhenAsked) {
    TempTree tree;
    writeHealthyTree(tree);
    ProgramRun plain = runCheckProgram(tree.root());
    ProgramRun shown = runCheckProgram(tree.root(), {"--show"});
    EXPECT_EQ(shown.exitStatus, 0);
    // Without --show the report must leave out the file contents, so the same line is looked for
    // in both outputs.
    EXPECT_THAT(plain.output, Not(HasSubstr("| @X0BUser #: 57")));
    EXPECT_THAT(shown.output, HasSubstr("    | @X0BUser #: 57\n"));
    EXPECT_THAT(shown.output, HasSubstr("    | Welcome!\n"));
    EXPECT_THAT(shown.output, HasSubstr("<CR> <LF> <TAB>"));
}

TEST(CheckProgram, PrintsTheExactBytesOfAWrittenFileForCmp) {
    TempTree tree;
    writeHealthyTree(tree);
    // The 0x1A byte ends the text: it and what follows are not carried over, and the line before
    // it still gets its CR and LF. The written-out "<CR>" must come through as plain characters,
    // since raw output marks nothing.
    tree.writeFile("BBS/WELCOME.TXT", "Line one\r\n<CR> is text\x1a\r\n");
    // The name is matched without regard to case: 57.bbs finds 57.BBS.
    ProgramRun one = runCheckProgram(tree.root(), {"--show=raw:57.bbs"});
    EXPECT_EQ(one.exitStatus, 0);
    EXPECT_EQ(one.output, "Line one\r\n<CR> is text\r\n");

    TempTree copy;
    copyTree(tree, copy);
    // The real program runs on a copy, because it writes its files while the check's tree has to
    // stay unwritten for the calls below.
    runProgram(copy.root());
    ProgramRun all = runCheckProgram(tree.root(), {"--show=raw"});
    // Without a name the files follow each other with nothing between them, the notice first and
    // the caller's display file second.
    EXPECT_EQ(all.output, copy.readFile("BBS/DISPLAY/1.BBS") + copy.readFile("BBS/DISPLAY/57.BBS"));

    ProgramRun none = runCheckProgram(tree.root(), {"--show=raw:2.BBS"});
    // Asking for a file that the run would not write gives the same status 2 as a wrong argument.
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_THAT(none.output, HasSubstr("no file named \"2.BBS\""));
}

}  // namespace
}  // namespace greldock::testing
