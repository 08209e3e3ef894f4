// The built greldock-door on a scratch board: each drop file form in CR LF and
// LF, the classic TRIBBS.SYS it puts in place and the notice the run writes,
// both spelled out by hand; the drop files it refuses, which leave the tree
// exactly as it was; the command line; the screen log.

#include "support/door_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "door_helpers.h"
#include "entry_snapshot.h"
#include "support/door_board.h"
#include "support/door_forms.h"
#include "support/refused_drop_files.h"
#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// One drop file with what the program must make of it. The lines carry no line ends, so that the
// test can join the same row once with CR LF and once with LF.
struct ProgramCase {
    const char* label;
    const char* fileName;
    std::vector<std::string> lines;
    std::vector<std::string> classic;  // TRIBBS.SYS as written, without CR LF
    int unvalidatedLevel;              // the caller's level, so that a notice is written
    const char* displayFile;           // the caller's display file
    NoticeValues notice;
    const char* warning;  // words of a warning on standard error, or empty
};

// The level and the other padded values are spelled with a blank on each side, the user number
// without, and the notice is compared byte for byte, so these blanks count.
const NoticeValues door52Notice{
    "42", "John Smith", "Johnny", "03/15/80", " 10 ", "Springfield, IL", "217 555-1234",
    "Y",  "N",          "Y",      "Y",        " 2 ",  " 38400 "};
// "Tinytown, " keeps its comma and blank with no state behind them. The level 32767 belongs to the
// row that also expects a warning about field 4.
const NoticeValues door31Notice{"7", "Jane Doe", "",  "",  " 32767 ", "Tinytown, ", "555-9876",
                                "Y", "Y",        "N", "N", " 1 ",     " 0 "};
// No location leaves just ", " in the notice. The comma in the name has to come through as text
// and not split the field.
const NoticeValues door32Notice{
    "1234", "Ann O'Neil, Jr.", "Annie", "", " 20 ", ", ", "", "Y", "N", "Y", "N",
    " 3 ",  " 115200 "};
// Shared by the TRIBBS.SYS rows below and, with another user number, by the test for user 1.
const NoticeValues tribbsNotice{"5",          "Smith, Bob", "Bobby", "01/02/70", " 10 ",
                                "Boston, MA", "555-1212",   "Y",     "N",        "N",
                                "Y",          " 1 ",        " 2400 "};

// Takes its argument by value and changes that copy, so the shared constant keeps its location for
// the other rows.
NoticeValues withoutLocation(NoticeValues notice) {
    notice.cityAndState = ", ";
    return notice;
}

const std::vector<ProgramCase> programCases{
    {"door_sys_52", "DOOR.SYS", door52Lines, door52Expected, 10, "42.BBS", door52Notice, ""},
    {"door_sys_31", "door.sys", door31Lines, door31Expected, 32767, "7.BBS", door31Notice,
     "field 4 (securityLevel)"},
    {"door32_sys", "door32.sys", door32Lines, door32Expected, 20, "1234.BBS", door32Notice, ""},
    {"tribbs_sys_20", "tribbs.sys", tribbsLines, tribbsExpected, 10, "5.BBS", tribbsNotice, ""},
    {"tribbs_sys_19", "TRIBBS.SYS", withoutLastLine(tribbsLines), withLine(tribbsExpected, 20, "N"),
     10, "5.BBS", tribbsNotice, ""},
    {"tribbs_sys_empty_location", "Tribbs.Sys", withLine(tribbsLines, 9, ""),
     withLine(tribbsExpected, 9, ","), 10, "5.BBS", withoutLocation(tribbsNotice), ""},
};

struct LineEnd {
    const char* label;
    const char* bytes;
};
// Combined with the six forms above, these two line ends give twelve runs.
const LineEnd programLineEnds[] = {{"crlf", "\r\n"}, {"lf", "\n"}};

// The parameter is a tuple, and GoogleTest prints its elements one by one, so the form and the
// line end each need their own PrintTo.
void PrintTo(const ProgramCase& form, std::ostream* out) {
    *out << form.label;
}
void PrintTo(const LineEnd& end, std::ostream* out) {
    *out << end.label;
}

class DoorProgramForms : public ::testing::TestWithParam<std::tuple<ProgramCase, LineEnd>> {};

TEST_P(DoorProgramForms, WriteTheClassicFormAndRunGreldockOnIt) {
    const auto& [form, end] = GetParam();
    TempTree tree;
    // The board is set to the caller's own level, for example 10 for the 52-line DOOR.SYS, because
    // a caller at another level gets an empty notice.
    writeBoard(tree, form.unvalidatedLevel);
    tree.writeFile(std::string("node1/") + form.fileName, joinLines(form.lines, end.bytes));

    DoorProgramRun run = runDoorProgram(tree.root(), {std::string("node1/") + form.fileName});

    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    // The classic form must have CR LF even when the drop file came with LF, hence crlf here and
    // end.bytes above.
    EXPECT_EQ(tree.readFile("BBS/TRIBBS.SYS"), crlf(form.classic));
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), noticeOf(form.notice));
    EXPECT_EQ(tree.readFile(std::string("BBS/DISPLAY/") + form.displayFile), welcomeTemplate);
    // The screen goes to standard error, behind the warnings.
    EXPECT_TRUE(run.standardError.ends_with(bannerBytes)) << run.standardError;
    // A row without a warning demands the bare banner, so an unexpected warning fails it. A row
    // with one looks for the words that name the field and leaves the rest of the text free.
    if (*form.warning != '\0')
        EXPECT_NE(run.standardError.find(form.warning), std::string::npos) << run.standardError;
    else
        EXPECT_EQ(run.standardError, bannerBytes);
}

// Names come out as form and line end, such as door_sys_52_crlf.
INSTANTIATE_TEST_SUITE_P(EachForm, DoorProgramForms,
                         ::testing::Combine(::testing::ValuesIn(programCases),
                                            ::testing::ValuesIn(programLineEnds)),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).label) + "_" +
                                    std::get<1>(paramInfo.param).label;
                         });

// The drop file greldock reads keeps the host spelling it has; a new one is
// created with the DOS name.
TEST(DoorProgram, AnExistingDropFileKeepsItsSpelling) {
    TempTree tree;
    // The board looks for level 10 and the caller in door32Lines has 20, so this run ends without
    // a user to process.
    writeBoard(tree, 10);
    tree.writeFile("BBS/tribbs.sys", "an earlier caller\r\n");
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    DoorProgramRun run = runDoorProgram(tree.root(), {"node1/door32.sys"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(tree.readFile("BBS/tribbs.sys"), crlf(door32Expected));
    // On a host that tells upper from lower case, a file under the DOS name would be a second drop
    // file beside the one greldock reads.
    EXPECT_FALSE(tree.exists("BBS/TRIBBS.SYS"));
    // A caller at another level: no user to process, the notice file empty.
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), "");
    EXPECT_EQ(run.standardError, bannerBytes + noUserLines);
}

// The built door keeps a private drop file private and writes no caller's
// BBS code into the notice; greldock on its own would have copied both bytes.
TEST(DoorProgram, KeepsTheDropFilePrivateAndTheCallersCodesOutOfTheNotice) {
    TempTree tree;
    // Level 20 matches the caller, so that a notice is written and the replaced codes can be
    // looked for in it.
    writeBoard(tree, 20);
    tree.writeFile("BBS/TRIBBS.SYS", "an earlier caller\r\n");
    // The mode is set by hand because the file mode mask would normally leave a new file readable
    // by others. The program puts a new file in the old one's place, so 0600 survives only if it
    // is carried over.
    ASSERT_EQ(chmod(tree.path("BBS/TRIBBS.SYS").c_str(), 0600), 0);
    std::vector<std::string> lines = door32Lines;
    // Index 5 is the sixth line of the DOOR32.SYS, which the program reports as field 2 (userName)
    // of the classic form.
    lines[5] = "@CLS@Ann|04";
    tree.writeFile("node1/door32.sys", crlf(lines));
    DoorProgramRun run = runDoorProgram(tree.root(), {"node1/door32.sys"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    struct stat facts {};
    ASSERT_EQ(stat(tree.path("BBS/TRIBBS.SYS").c_str(), &facts), 0);
    // The mask 07777 cuts the file type out of st_mode and leaves the permission bits, set-id and
    // sticky bits included.
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
    std::string notice = tree.readFile("BBS/DISPLAY/1.BBS");
    // "@CLS@Ann|04" turns into "*CLS*Ann!04": the length and the remaining letters stay, and just
    // the characters that open a display code are replaced.
    EXPECT_NE(notice.find("User name: *CLS*Ann!04\r\n"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("@CLS@"), std::string::npos);
    EXPECT_NE(run.standardError.find("field 2 (userName): a caller's text may hold no BBS display "
                                     "code, so each @ became * and each | became !"),
              std::string::npos)
        << run.standardError;
}

TEST(DoorProgram, TheScreenIsAppendedToTheScreenLog) {
    TempTree tree;
    // The log lives in a tree of its own, apart from the board the program works on.
    TempTree logs;
    writeBoard(tree, 20);
    logs.writeFile("screen.log", "an earlier call\n");
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    DoorProgramRun run =
        runDoorProgram(tree.root(), {"--screen", logs.path("screen.log"), "node1/door32.sys"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    // With a screen log named, neither the banner nor a message may reach standard error, which
    // may be the caller's screen.
    EXPECT_EQ(run.standardError, "");
    // The run's part of the log starts with the time, the drop file and the user.
    std::string log = logs.readFile("screen.log");
    const std::string earlier = "an earlier call\n";
    ASSERT_TRUE(log.starts_with(earlier)) << log;
    // The search starts behind the earlier call's text, so the header is cut from this run's part
    // of the log: from there up to the first CR LF.
    std::size_t headerEnd = log.find("\r\n", earlier.size());
    // This has to stop the test: npos + 2 would wrap round to 1, and the last check would compare
    // the wrong piece of the log.
    ASSERT_NE(headerEnd, std::string::npos) << log;
    // regex_match has to cover the whole header line, so extra text before the time or after the
    // user number fails. The time carries its offset, as in 2025-03-01T14:06:00+01:00.
    EXPECT_TRUE(std::regex_match(
        log.substr(earlier.size(), headerEnd - earlier.size()),
        std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d node1/door32\.sys, user 1234)")))
        << log;
    // Skips the two bytes of CR LF; what follows must be the banner and nothing more.
    EXPECT_EQ(log.substr(headerEnd + 2), bannerBytes);
}

// The statuses of the run's own ends: the configuration exit without a drop
// file written, and a user number of 1, which names the notice file.
TEST(DoorProgram, WithoutAConfigurationTheRunEndsInItsConfigurationExit) {
    TempTree tree;
    // The text is no valid drop file, yet the status is 1 and not the 4 of a refused one: a
    // missing configuration is settled first.
    tree.writeFile("node1/door.sys", "not even a drop file");
    TreeSnapshot before = snapshot(tree.root());
    DoorProgramRun run = runDoorProgram(tree.root(), {"node1/door.sys"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, bannerBytes + configTrapLines);
    EXPECT_EQ(snapshot(tree.root()), before);
}

// A caller's display file is named after the user number, so user 1 gets 1.BBS, the very file that
// holds the notice. The drop file and the notice are complete by the time the run ends with status
// 1, and both stay.
TEST(DoorProgram, UserNumberOneIsConvertedAndTheRunEndsInTheTemplateExit) {
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("node1/tribbs.sys", joinLines(withLine(tribbsLines, 1, "1"), "\n"));
    DoorProgramRun run = runDoorProgram(tree.root(), {"node1/tribbs.sys"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(tree.readFile("BBS/TRIBBS.SYS"), crlf(withLine(tribbsExpected, 1, "1")));
    NoticeValues notice = tribbsNotice;
    notice.userNumber = "1";
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), noticeOf(notice));
    EXPECT_EQ(run.standardError, bannerBytes + templateTrapLines("WELCOME.TXT"));
}

// Lays a refused drop file in a tree as the case has it.
void layRefusedDropFile(const TempTree& tree, const DropFileRefusal& refusal) {
    // Any other kind lays nothing, so that the path names a file that does not exist.
    if (refusal.kind == DropFileRefusal::Kind::Directory)
        tree.makeDirectory(refusal.path);
    else if (refusal.kind == DropFileRefusal::Kind::Bytes)
        tree.writeFile(refusal.path, refusal.bytes);
}

class DoorProgramRefusals : public ::testing::TestWithParam<DropFileRefusal> {};

TEST_P(DoorProgramRefusals, StatusFourAMessageAndTheTreeUnchanged) {
    const DropFileRefusal& refusal = GetParam();
    TempTree tree;
    writeBoard(tree, 10);
    // An earlier drop file is in place, so the snapshots would also show a refused one overwriting
    // it.
    tree.writeFile("BBS/TRIBBS.SYS", crlfLines(usualLayoutDropLines()));
    layRefusedDropFile(tree, refusal);
    // Taken once the test has laid its own files, so that a difference afterwards can come just
    // from the program.
    TreeSnapshot before = snapshot(tree.root());

    DoorProgramRun run = runDoorProgram(tree.root(), {refusal.path});

    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.standardOutput, "");
    std::string named = "greldock-door: " + refusal.path + ": ";
    if (refusal.line > 0)
        named += "line " + std::to_string(refusal.line) + ": ";
    EXPECT_TRUE(run.standardError.starts_with(named)) << run.standardError;
    EXPECT_NE(run.standardError.find(refusal.reasonPart), std::string::npos) << run.standardError;
    // Without a screen log greldock's screen goes to standard error, so its name there would mean
    // that the run had started.
    EXPECT_EQ(run.standardError.find("GRELDOCK.EXE"), std::string::npos) << "greldock ran";
    EXPECT_EQ(snapshot(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(BadInput, DoorProgramRefusals, ::testing::ValuesIn(dropFileRefusals()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// Run as root, a file without read permission is still read: only another
// user meets the refusal.
TEST(DoorProgram, AnUnreadableDropFileIsStatusFour) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission; the in-process test "
                        "covers the refusal";
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    // Mode 0 takes the read permission from the owner too, and the owner is who runs the program
    // here.
    chmod(tree.path("node1/door32.sys").c_str(), 0);
    TreeSnapshot before = snapshot(tree.root());
    DoorProgramRun run = runDoorProgram(tree.root(), {"node1/door32.sys"});
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_NE(run.standardError.find("node1/door32.sys: cannot be read: Permission denied"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(snapshot(tree.root()), before);
}

// Another node holds the lock on the board's directory past the wait.
TEST(DoorProgram, ALockHeldPastTheWaitIsStatusFive) {
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("BBS/TRIBBS.SYS", crlfLines(usualLayoutDropLines()));
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    TreeSnapshot before = snapshot(tree.root());
    // flock belongs to the open file description. The program opens the directory for itself, so
    // it meets this lock even though the test started it.
    int held = open(tree.path("BBS").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // One second is the shortest wait that still shows the program waiting, and it keeps the test
    // quick.
    DoorProgramRun run = runDoorProgram(tree.root(), {"--wait", "1", "node1/door32.sys"});
    // Closing the descriptor gives up the lock; it has to stay open until the program has ended,
    // or the wait would succeed.
    close(held);

    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find("another node held the lock on " + tree.path("BBS") +
                                     " for more than 1 second (that node may itself be waiting"
                                     " for the lock on a file it writes); nothing written"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(snapshot(tree.root()), before);
}

struct WrongCommand {
    const char* label;
    std::vector<std::string> arguments;
    const char* messagePart;
};

// None of these rows names a screen log, so the message is due on standard error. "--nodes" shows
// that a word close to --node is not taken for it, and "-1" that a word with a dash behind --wait
// is judged as its value.
const WrongCommand wrongCommands[] = {
    {"no_drop_file", {}, "no drop file named"},
    {"unknown_option", {"--nodes", "1", "door.sys"}, "unknown option \"--nodes\""},
    {"unknown_format", {"--format", "dorinfo", "door.sys"}, "unknown format \"dorinfo\""},
    {"format_without_value", {"door.sys", "--format"}, "--format needs a value"},
    {"negative_wait", {"--wait", "-1", "door.sys"}, "--wait takes whole seconds"},
    {"wait_in_words", {"--wait", "soon", "door.sys"}, "--wait takes whole seconds"},
    {"two_drop_files", {"door.sys", "door32.sys"}, "one drop file only"},
};

void PrintTo(const WrongCommand& wrong, std::ostream* out) {
    *out << wrong.label;
}

class DoorProgramCommandLine : public ::testing::TestWithParam<WrongCommand> {};

// The board itself is complete, so the command line alone accounts for status 2, and the equal
// snapshots show that nothing was touched before it was refused.
TEST_P(DoorProgramCommandLine, AWrongArgumentIsStatusTwoWithTheUsage) {
    const WrongCommand& wrong = GetParam();
    TempTree tree;
    writeBoard(tree, 10);
    TreeSnapshot before = snapshot(tree.root());
    DoorProgramRun run = runDoorProgram(tree.root(), wrong.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find(wrong.messagePart), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("usage: greldock-door"), std::string::npos);
    EXPECT_EQ(snapshot(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(WrongArguments, DoorProgramCommandLine, ::testing::ValuesIn(wrongCommands),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// The drop file and the board are good, so the log is the one thing in the way. The message falls
// back to standard error, and the unchanged tree shows that the log is opened before anything is
// written.
TEST(DoorProgram, AScreenLogThatCannotBeOpenedIsAWrongArgument) {
    TempTree tree;
    writeBoard(tree, 10);
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    TreeSnapshot before = snapshot(tree.root());
    DoorProgramRun run =
        runDoorProgram(tree.root(), {"--screen", "no/such/dir/screen.log", "node1/door32.sys"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find("cannot open the screen log no/such/dir/screen.log"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(snapshot(tree.root()), before);
}

// On a board whose standard error is the caller's screen, a wrong command
// line with a screen log says so only in the log, with the words the board
// passed, in the log's CR LF lines.
TEST(DoorProgram, AWrongArgumentGoesToTheScreenLogItNames) {
    TempTree tree;
    TempTree logs;
    writeBoard(tree, 10);
    TreeSnapshot before = snapshot(tree.root());
    // The name still holds {node}. The program has to find it although --wait is wrong, and fill
    // it from the 2 behind the drop file, so the text is read from node2.log.
    const std::string log = logs.path("node{node}.log");
    DoorProgramRun run = runDoorProgram(
        tree.root(), {"--screen", log, "--wait", "soon", "node{node}/door.sys", "2", "17"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "");
    const std::string written = logs.readFile("node2.log");
    // The words are logged as they were passed, with {node} unfilled, even though the log's own
    // name was filled. The [^"]* stands for the scratch directory, whose path differs from run to
    // run.
    EXPECT_TRUE(std::regex_search(
        written,
        std::regex("^[0-9T:+-]+ command line: \"--screen\" \"[^\"]*node\\{node\\}\\.log\" "
                   "\"--wait\" \"soon\" \"node\\{node\\}/door.sys\" \"2\" \"17\"\r\n"
                   "greldock-door: --wait takes whole seconds from 0 to 86400, not \"soon\"\r\n"
                   "usage: greldock-door ")))
        << written;
    // The usage closes the log, and its last line must end in CR LF as well.
    EXPECT_TRUE(written.ends_with("DROPFILE [NODE [SOCKET]]\r\n")) << written;
    EXPECT_EQ(snapshot(tree.root()), before);
}

TEST(DoorProgram, HelpAndVersionGoToStandardOutput) {
    // No board is laid here: both answers must come without a configuration or a drop file.
    TempTree tree;
    DoorProgramRun version = runDoorProgram(tree.root(), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The version macro has to be a string literal, since the compiler joins it to its neighbours.
    // Unlike the screen log, this line ends in a plain LF.
    EXPECT_EQ(version.standardOutput, "greldock-door " GRELDOCK_VERSION_TEXT "\n");
    DoorProgramRun help = runDoorProgram(tree.root(), {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.standardOutput.starts_with("usage: greldock-door [--format"));
    EXPECT_EQ(help.standardError, "");
}

}  // namespace
}  // namespace greldock::testing
