// greldock-check's command line: each option, the words it refuses, and the
// help and version, which answer only before a wrong word.

#include "check/check_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace greldock {
namespace {

// An accepted command line with the options it must give. An empty rawName together with raw means
// the bytes of every file, so "--show=raw" and "--show=raw:" expect the same result.
struct LookCase {
    const char* label;
    std::vector<std::string_view> arguments;
    bool showFiles;
    bool raw;
    std::string rawName;
    std::optional<std::string> dropFile;  // none: no door preview
    std::optional<DropFormat> format;
};

// The colon behind "raw" ends the option word and later ones belong to the name, so "C:\X.TXT"
// stays whole. --format may stand before --dropfile, and of two drop files the later one, b.sys,
// is kept.
const LookCase lookCases[] = {
    {"nothing", {}, false, false, "", std::nullopt, std::nullopt},
    {"show", {"--show"}, true, false, "", std::nullopt, std::nullopt},
    {"raw_every_file", {"--show=raw"}, false, true, "", std::nullopt, std::nullopt},
    {"raw_one_file", {"--show=raw:57.BBS"}, false, true, "57.BBS", std::nullopt, std::nullopt},
    {"raw_name_with_a_colon",
     {"--show=raw:C:\\X.TXT"},
     false,
     true,
     "C:\\X.TXT",
     std::nullopt,
     std::nullopt},
    {"raw_empty_name_is_every_file", {"--show=raw:"}, false, true, "", std::nullopt, std::nullopt},
    {"drop_file", {"--dropfile", "door.sys"}, false, false, "", "door.sys", std::nullopt},
    {"format_before_the_drop_file",
     {"--format", "door32", "--dropfile", "d.sys", "--show"},
     true,
     false,
     "",
     "d.sys",
     DropFormat::Door32Sys},
    {"last_drop_file_named_counts",
     {"--dropfile", "a.sys", "--dropfile", "b.sys"},
     false,
     false,
     "",
     "b.sys",
     std::nullopt},
};

// GoogleTest finds this by argument type and prints the label for a failing case instead of
// dumping the structure.
void PrintTo(const LookCase& look, std::ostream* out) {
    *out << look.label;
}

class CheckCommandLines : public ::testing::TestWithParam<LookCase> {};

TEST_P(CheckCommandLines, SayWhatToLookAtAndHowToShowIt) {
    const LookCase& look = GetParam();
    CheckCommand command = parseCheckCommand(look.arguments);
    // Stops the test for a refused command line, since its options mean nothing then, and prints
    // the refusal as the reason.
    ASSERT_EQ(command.kind, CheckCommand::Kind::Run) << command.refusal;
    EXPECT_EQ(command.options.showFiles, look.showFiles);
    EXPECT_EQ(command.options.raw, look.raw);
    EXPECT_EQ(command.options.rawName, look.rawName);
    // Has to be an ASSERT: the lines below dereference door, which must hold a value whenever a
    // drop file is expected.
    ASSERT_EQ(command.options.door.has_value(), look.dropFile.has_value());
    if (look.dropFile) {
        EXPECT_EQ(command.options.door->dropFile, *look.dropFile);
        // Compares two optionals, so a case without --format requires that the format is left
        // unset, not that some default is filled in.
        EXPECT_EQ(command.options.door->format, look.format);
    }
}

// The label becomes part of the test name, so it must be unique in its table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Accepted, CheckCommandLines, ::testing::ValuesIn(lookCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

struct WrongCase {
    const char* label;
    std::vector<std::string_view> arguments;
    const char* refusal;
};

// A missing value and an empty one are refused with different texts. Where several words are
// wrong, the first is named: "--bogus" wins over the unknown format "x" behind it.
const WrongCase wrongCases[] = {
    {"unknown_word", {"--shwo"}, "unknown argument \"--shwo\""},
    {"a_bare_name", {"door.sys"}, "unknown argument \"door.sys\""},
    {"raw_without_its_colon", {"--show=rawX"}, "unknown argument \"--show=rawX\""},
    {"drop_file_without_a_value", {"--dropfile"}, "--dropfile needs a value"},
    {"format_without_a_value", {"--dropfile", "d.sys", "--format"}, "--format needs a value"},
    {"empty_drop_file", {"--dropfile", ""}, "the drop file's name is empty"},
    {"unknown_format",
     {"--dropfile", "d.sys", "--format", "pcboard"},
     "unknown format \"pcboard\": choose tribbs, door or door32"},
    {"format_without_a_drop_file",
     {"--format", "door"},
     "--format is for a drop file: name it with --dropfile"},
    {"first_wrong_word_named", {"--bogus", "--format", "x"}, "unknown argument \"--bogus\""},
};

void PrintTo(const WrongCase& wrong, std::ostream* out) {
    *out << wrong.label;
}

class WrongCheckCommandLines : public ::testing::TestWithParam<WrongCase> {};

// Compares the whole refusal text, so a change of wording in the parser must be made in the table
// too.
TEST_P(WrongCheckCommandLines, SayWhatIsWrong) {
    const WrongCase& wrong = GetParam();
    CheckCommand command = parseCheckCommand(wrong.arguments);
    EXPECT_EQ(command.kind, CheckCommand::Kind::Wrong);
    EXPECT_EQ(command.refusal, wrong.refusal);
}

INSTANTIATE_TEST_SUITE_P(Refused, WrongCheckCommandLines, ::testing::ValuesIn(wrongCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// Words are taken from left to right and the first that settles the answer wins: --help before
// --bogus gives the help, behind it the refusal. In the last line --help is the value of
// --dropfile, so it names a drop file and the command runs.
TEST(CheckCommandLine, AnswersHelpAndVersionOnlyBeforeAWrongWord) {
    EXPECT_EQ(parseCheckCommand({"--show", "--help", "--bogus"}).kind, CheckCommand::Kind::Help);
    EXPECT_EQ(parseCheckCommand({"--version", "--help"}).kind, CheckCommand::Kind::Version);
    EXPECT_EQ(parseCheckCommand({"--bogus", "--help"}).kind, CheckCommand::Kind::Wrong);
    EXPECT_EQ(parseCheckCommand({"--dropfile", "--help"}).kind, CheckCommand::Kind::Run);
}

}  // namespace
}  // namespace greldock
