// Each drop file form a BBS writes, turned into the classic TRIBBS.SYS: the
// bytes written are spelled out by hand, line by line, CR LF after each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_helpers.h"
#include "support/door_forms.h"

namespace greldock::testing {
namespace {

struct FormCase {
    const char* label;
    const char* fileName;  // the name that tells the form
    DropFormat format;
    const char* description;
    std::vector<std::string> lines;     // the drop file, without line ends
    std::vector<std::string> expected;  // the classic form's 20 lines, without CR LF
    std::vector<int> warned;            // fields the conversion warns about
};

const std::vector<FormCase> formCases{
    {"door_sys_52",
     "DOOR.SYS",
     DropFormat::DoorSys,
     "DOOR.SYS (52-line form)",
     door52Lines,
     door52Expected,
     {}},
    {"door_sys_31",
     "door.sys",
     DropFormat::DoorSys,
     "DOOR.SYS (31-line form)",
     door31Lines,
     door31Expected,
     {4}},
    {"door32_sys",
     "door32.sys",
     DropFormat::Door32Sys,
     "DOOR32.SYS",
     door32Lines,
     door32Expected,
     {}},
    {"tribbs_sys_20",
     "TRIBBS.SYS",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     tribbsLines,
     tribbsExpected,
     {}},
    {"tribbs_sys_19",
     "tribbs.sys",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     withoutLastLine(tribbsLines),
     withLine(tribbsExpected, 20, "N"),
     {}},
    // A writer that puts the caller's real name on the data phone line when
    // the caller has no phone: no phone, not the name.
    {"door_sys_52_name_on_data_phone_line",
     "DOOR.SYS",
     DropFormat::DoorSys,
     "DOOR.SYS (52-line form)",
     withLine(withLine(withLine(withLine(withLine(door52Lines, 10,
                                                  "Ma\xA4"
                                                  "ana \x80"
                                                  "elik"),
                                         11, "Dublin, "),
                                12, ""),
                       13,
                       "Ma\xA4"
                       "ana \x80"
                       "elik"),
              14, "X"),
     withLine(withLine(withLine(door52Expected, 2,
                                "Ma\xA4"
                                "ana \x80"
                                "elik"),
                       8, ""),
              9, "Dublin,"),
     {}},
    // The 31-line form padded with empty lines to 52 is still the 31-line form.
    {"door_sys_31_padded_to_52",
     "DOOR.SYS",
     DropFormat::DoorSys,
     "DOOR.SYS (31-line form)",
     paddedTo(door31Lines, 52),
     door31Expected,
     {4}},
    {"tribbs_sys_empty_location",
     "Tribbs.Sys",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     withLine(tribbsLines, 9, ""),
     withLine(tribbsExpected, 9, ","),
     {}},
    {"tribbs_sys_empty_phone_location_birthdate",
     "TRIBBS.SYS",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     withLine(withLine(withLine(tribbsLines, 8, ""), 9, ""), 10, ""),
     withLine(withLine(withLine(tribbsExpected, 8, ""), 9, ","), 10, ""),
     {}},
    // greldock's reader drops the blanks around "City , ST": so does the split.
    {"tribbs_sys_blanks_around_comma",
     "TRIBBS.SYS",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     withLine(tribbsLines, 9, "  Boston  ,   MA  "),
     tribbsExpected,
     {}},
    // Read by lines, a name with a comma is one value and gets its quotes.
    {"tribbs_sys_unquoted_comma",
     "TRIBBS.SYS",
     DropFormat::TribbsSys,
     "TRIBBS.SYS",
     withLine(tribbsLines, 2, "Smith, Bob"),
     tribbsExpected,
     {}},
};

struct LineEnd {
    const char* label;
    const char* bytes;
};

const LineEnd lineEnds[] = {{"crlf", "\r\n"}, {"lf", "\n"}, {"cr", "\r"}};

// Test names show the case's label, not its bytes.
void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.label;
}
void PrintTo(const LineEnd& end, std::ostream* out) {
    *out << end.label;
}

class DropForms : public ::testing::TestWithParam<std::tuple<FormCase, LineEnd>> {};

TEST_P(DropForms, WriteTheClassicFormByName) {
    const auto& [form, end] = GetParam();
    std::string dropFile = joinLines(form.lines, end.bytes);
    DropFileReading reading =
        readDropFile(dropFile, std::string("/var/bbs/node1/") + form.fileName, std::nullopt);
    ASSERT_TRUE(reading.converted) << reading.refusal->reason;
    EXPECT_EQ(reading.converted->format, form.format);
    EXPECT_EQ(reading.converted->formatSource, FormatSource::FileName);
    EXPECT_EQ(reading.converted->formDescription, form.description);
    EXPECT_EQ(warnedPositions(reading.converted->warnings), form.warned);

    WrittenClassicForm written = writeClassicForm(reading.converted->values);
    EXPECT_EQ(written.bytes, crlf(form.expected));
    EXPECT_TRUE(written.warnings.empty());
    EXPECT_EQ(checkRoundTrip(written.bytes, written.intended), std::nullopt);
}

TEST_P(DropForms, ContentAndChoiceTellTheSameForm) {
    const auto& [form, end] = GetParam();
    std::string dropFile = joinLines(form.lines, end.bytes);
    DropFileReading byContent = readDropFile(dropFile, "dropfile", std::nullopt);
    ASSERT_TRUE(byContent.converted);
    EXPECT_EQ(byContent.converted->format, form.format);
    EXPECT_EQ(byContent.converted->formatSource, FormatSource::Content);
    EXPECT_EQ(convertedForm(byContent).bytes, crlf(form.expected));

    // An explicit choice wins over a name that says otherwise.
    DropFileReading byChoice = readDropFile(dropFile, "door32.sys", form.format);
    ASSERT_TRUE(byChoice.converted);
    EXPECT_EQ(byChoice.converted->formatSource, FormatSource::Choice);
    EXPECT_EQ(convertedForm(byChoice).bytes, crlf(form.expected));
}

// A line end split across two blocks, a CR in one and its LF in the next, is
// still one line end.
TEST_P(DropForms, BytesHandedOverOneByOneReadAlike) {
    const auto& [form, end] = GetParam();
    std::string dropFile = joinLines(form.lines, end.bytes);
    DropFileReader reader(form.fileName, std::nullopt);
    for (std::size_t i = 0; i < dropFile.size() && reader.wantsMore(); ++i)
        reader.add(std::string_view(dropFile).substr(i, 1));
    EXPECT_EQ(convertedForm(reader.finish()).bytes, crlf(form.expected));
}

INSTANTIATE_TEST_SUITE_P(EachForm, DropForms,
                         ::testing::Combine(::testing::ValuesIn(formCases),
                                            ::testing::ValuesIn(lineEnds)),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).label) + "_" +
                                    std::get<1>(paramInfo.param).label;
                         });

// A last line without a line end, and a DOS end-of-file mark behind the data.
TEST(DropFormEnds, AnUnendedLastLineAndAControlZCount) {
    std::string unended = crlf(door32Lines);
    unended.erase(unended.size() - 2);
    EXPECT_EQ(convertedForm(readDropFile(unended, "door32.sys", std::nullopt)).bytes,
              crlf(door32Expected));
    EXPECT_EQ(convertedForm(readDropFile(unended + "\x1a" + "junk\x01", "door32.sys", std::nullopt))
                  .bytes,
              crlf(door32Expected));
}

// Mixed line ends, as a file edited on two systems has them.
TEST(DropFormEnds, MixedLineEndsReadAsLines) {
    std::string mixed;
    for (std::size_t i = 0; i < door32Lines.size(); ++i)
        mixed += door32Lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    EXPECT_EQ(convertedForm(readDropFile(mixed, "door32.sys", std::nullopt)).bytes,
              crlf(door32Expected));
}

// A DOOR.SYS whose password line holds the password: nothing of it reaches
// the classic form, whatever the form.
TEST(DropFormPassword, IsNeverCopied) {
    for (const FormCase& form : formCases) {
        DropFileReading reading = readDropFile(crlf(form.lines), form.fileName, std::nullopt);
        ASSERT_TRUE(reading.converted);
        EXPECT_EQ(reading.converted->values[2].text, "") << form.label;
        std::string bytes = writeClassicForm(reading.converted->values).bytes;
        for (const char* password : {"secret", "hunter2", "pw\r"})
            EXPECT_EQ(bytes.find(password), std::string::npos) << form.label;
    }
}

}  // namespace
}  // namespace greldock::testing
