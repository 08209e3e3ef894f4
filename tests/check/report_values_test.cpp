// What the report says of the values it shows and of the drives: numbers as the
// notice writes them, the caller's password never, and every drive variable
// that maps nothing with the reason why.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "check/dry_run.h"
#include "check/report.h"
#include "check_support.h"
#include "platform/host_path.h"
#include "real_host.h"
#include "real_questions.h"
#include "support/tree_files.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A field of each number type given a value; what the report shows for it.
std::string shown(FieldType type, float floatValue, std::int16_t intValue = 0) {
    // Both definitions are static because the field below keeps only a pointer to one of them.
    static const FieldDefinition intField{4, "securityLevel", FieldType::Int16, false};
    static const FieldDefinition floatField{12, "node", FieldType::Float32, true};
    ReplayedField field;
    // Every type but Int16 gets the float definition, so the helper serves the two number types
    // only; a text type would be shown as a float.
    field.definition = type == FieldType::Int16 ? &intField : &floatField;
    // Both numbers are stored, but the definition's type decides which one is shown, so a caller
    // passes 0 for the other.
    field.int16 = intValue;
    field.float32 = floatValue;
    return fieldValueText(field);
}

TEST(ReportValues, NumbersOfEveryTypeStandAsTheNoticeWritesThem) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // A fraction loses the zero before its point, as 0.25 gives .25, and negative zero loses its
    // sign. The two NaN rows differ only in their sign bit, yet have texts of their own.
    struct Case {
        float value;
        std::string text;
    } floats[] = {{-1.5f, "value -1.5"},
                  {0.0f, "value 0"},
                  {-0.0f, "value 0"},
                  {0.25f, "value .25"},
                  {-0.125f, "value -.125"},
                  {14400, "value 14400"},
                  {1e20f, "value 1E+20"},
                  {infinity, "value 1.#INF"},
                  {-infinity, "value -1.#INF"},
                  {std::nanf(""), "value 1.#QNAN"},
                  {-std::nanf(""), "value -1.#IND"}};
    // The expected text is added to the message because the loop alone would not tell which row
    // failed.
    for (const Case& c : floats) EXPECT_EQ(shown(FieldType::Float32, c.value), c.text) << c.text;
    // The rows include both ends of the 16-bit range, where a wrong width or a lost sign would
    // show.
    struct IntCase {
        std::int16_t value;
        std::string text;
    } ints[] = {{-32768, "value -32768"}, {-1, "value -1"}, {0, "value 0"}, {32767, "value 32767"}};
    for (const IntCase& c : ints) EXPECT_EQ(shown(FieldType::Int16, 0, c.value), c.text) << c.text;
}

// The drop file's numbers read by the run, shown in the report and written in
// the notice: one text for both, the sign of a negative float included.
TEST(ReportValues, TheDropFilesNumbersAreShownAsTheNoticeHoldsThem) {
    // The first two members are the text put into the files, the last two the number as it must be
    // shown: "-12.5E3" is read and then shown as -12500.
    struct Case {
        std::string node;
        std::string level;
        std::string nodeValue;
        std::string levelValue;
    } cases[] = {{"-1.5", "10", "-1.5", "10"},
                 {"-0", "-0", "0", "0"},
                 {"0.75", "-3", ".75", "-3"},
                 {"-12.5E3", "-32768", "-12500", "-32768"}};
    for (const Case& c : cases) {
        TempTree tree;
        writeHealthyTree(tree);
        std::vector<std::string> lines = dropFileLines();
        // Lines are indexed from 0, so index 3 is the fourth line, which holds field 4, the
        // security level.
        lines[3] = c.level;
        lines[10] = c.node;  // field 12: city and state share one line
        tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines));
        // The configuration's second line gets the same text as the drop file's level, which is
        // what makes the report call the two levels equal below.
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n" + c.level + "\r\nWELCOME.TXT\r\n");
        CheckResult result = dryRunOf(tree);
        std::string report = formatReport(result, false);
        // The quoted part is the raw text with its line end, the part after it the number read:
        // "0.75<CR><LF>" stands beside .75.
        EXPECT_THAT(report, HasSubstr("node             float32 from \"" + c.node +
                                      "<CR><LF>\", value " + c.nodeValue + "\n"));
        EXPECT_THAT(report, HasSubstr("securityLevel " + c.levelValue + ", unvalidatedLevel " +
                                      c.levelValue + ": equal"));
        // An empty list must end the test here, since the next check indexes the first file.
        ASSERT_FALSE(result.files.empty());
        // A number without a minus has a blank in the sign's place, so .75 follows the colon after
        // two blanks and -1.5 after one. "-0" is shown as 0 and so takes the blank too.
        EXPECT_THAT(result.files[0].content,
                    HasSubstr("@X0BNode: " + std::string(c.nodeValue[0] == '-' ? "" : " ") +
                              c.nodeValue + " \r\n"));
    }
}

TEST(ReportValues, AFloatBeyondTheSingleRangeIsShownAsTheFailureItIs) {
    TempTree tree;
    writeHealthyTree(tree);
    std::vector<std::string> lines = dropFileLines();
    // 1E39 lies above the largest single, about 3.4E38, so reading the node field overflows; the
    // report must still quote the bytes that caused it.
    lines[10] = "1E39";
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines));
    EXPECT_THAT(formatReport(dryRunOf(tree), false),
                HasSubstr("from \"1E39<CR><LF>\", failed: 6 \"Overflow\""));
}

TEST(ReportPassword, TheCallersPasswordIsNeverShown) {
    TempTree tree;
    writeHealthyTree(tree);
    std::vector<std::string> lines = dropFileLines();
    // Index 2 is the line of field 3, which the report labels as the caller's password.
    lines[2] = "SECRET99";
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines));
    std::string report = formatReport(dryRunOf(tree), true);
    EXPECT_THAT(report, Not(HasSubstr("SECRET99")));
    // The sizes may be shown though the bytes may not: SECRET99 has 8 bytes, and its CR LF makes
    // 10 in the file.
    EXPECT_THAT(report,
                HasSubstr("  3 ignoredText3     text    from (hidden: the caller's password, "
                          "10 bytes), value (hidden, 8 bytes)"));

    // Read with LF line ends, the first field runs over the password's line.
    tree.writeFile("BBS/TRIBBS.SYS", joinLines(lines, "\n"));
    // The drop file was overwritten, so a new dry run is needed; the earlier result still
    // describes the CR LF file.
    report = formatReport(dryRunOf(tree), true);
    EXPECT_THAT(report, Not(HasSubstr("SECRET99")));
    // The password now sits among another field's bytes, so hiding field 3 alone would not be
    // enough; the report gives a count for what it leaves out.
    EXPECT_THAT(report, HasSubstr("bytes more, not shown (they may hold the caller's password)"));
}

// Does a dry run on the host's real files with only the given variables set. An empty working
// stands for a current directory that cannot be found out.
CheckResult dryRunWith(std::vector<std::pair<std::string, std::string>> variables,
                       std::optional<std::string> working) {
    RealFiles posix;
    FakeEnvironment environment(std::move(variables), std::move(working));
    RealQuestions questions;
    DryRun dryRun(posix, environment, questions);
    return dryRun.run();
}

TEST(ReportDrives, EveryIgnoredDriveVariableIsNamedWithItsReason) {
    TempTree tree;
    writeHealthyTree(tree);
    // C:'s root without a variable, and an absolute directory that is missing.
    const std::string hostRoot = hostIsWindows ? "C:\\" : "/";
    const std::string missing = hostIsWindows ? "C:\\no\\such\\dir" : "/no/such/dir";
    // C has a relative path, D an empty one, and the next three names do not end in a single upper
    // case letter. F and G are well formed but point at a file and at nothing.
    CheckResult result = dryRunWith({{"GRELDOCK_DRIVE_C", "t4"},
                                     {"GRELDOCK_DRIVE_D", ""},
                                     {"GRELDOCK_DRIVE_e", tree.root()},
                                     {"GRELDOCK_DRIVE_", "/"},
                                     {"GRELDOCK_DRIVE_AB", "/"},
                                     {"GRELDOCK_DRIVE_F", tree.path("tribbs/greldock.cfg")},
                                     {"GRELDOCK_DRIVE_G", missing + "\xe9"}},
                                    tree.root());
    std::string report = formatReport(result, false);
    // Drive C exists even when its variable is rejected: it falls back to the host root, whereas D
    // below is simply absent.
    EXPECT_THAT(report, HasSubstr("  C: " + hostRoot +
                                  "  (the default: GRELDOCK_DRIVE_C does not map it)\n"));
    EXPECT_THAT(report, HasSubstr("  GRELDOCK_DRIVE_C=\"t4\" is ignored: not an absolute directory"
                                  " (" +
                                  std::string(absoluteHostPathRule()) +
                                  "); so C: falls back to the host root " + hostRoot + "\n"));
    EXPECT_THAT(report,
                HasSubstr("  GRELDOCK_DRIVE_D=\"\" is ignored: it is empty; so drive D: does"
                          " not exist\n"));
    EXPECT_THAT(report, HasSubstr("  GRELDOCK_DRIVE_e=\"" + tree.root() +
                                  "\" is ignored: the name does not end in one drive letter A to Z"
                                  " (upper case); no drive is mapped by it\n"));
    EXPECT_THAT(report, HasSubstr("  GRELDOCK_DRIVE_=\"/\" is ignored"));
    EXPECT_THAT(report, HasSubstr("  GRELDOCK_DRIVE_AB=\"/\" is ignored"));
    // F and G are not ignored: an absolute path maps the drive, and the report adds what is wrong
    // with the target.
    EXPECT_THAT(report, HasSubstr("  F: " + tree.path("tribbs/greldock.cfg") +
                                  "  (GRELDOCK_DRIVE_F)  -- not a directory on the host"));
    // The byte E9 put at the end of the path is shown as <xE9>, not passed on raw.
    EXPECT_THAT(report,
                HasSubstr("  G: " + missing + "<xE9>  (GRELDOCK_DRIVE_G)  -- no such directory"));
}

TEST(ReportDrives, AnUnknownWorkingDirectoryIsSaidAndTheRootOfCIsCurrent) {
    TempTree tree;
    writeHealthyTree(tree);
    // The tree's root is mapped as C:, so the run still finds its files when the start directory
    // is unknown.
    CheckResult result = dryRunWith({{"GRELDOCK_DRIVE_C", tree.root()}}, std::nullopt);
    std::string report = formatReport(result, false);
    EXPECT_THAT(report, HasSubstr("working directory unknown"));
    EXPECT_THAT(report, HasSubstr("current drive and directory C:\\\n"));
    // The unknown directory is reported but is no failure: the run still reaches its normal end.
    EXPECT_THAT(report, HasSubstr("normal end"));
}

}  // namespace
}  // namespace greldock::testing
