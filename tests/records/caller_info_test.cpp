/*
 * Writes drop files into a scratch drive, reads a caller from each and compares all 21 fields, as
 * text, with what the case expects. Two tables feed the tests, one of files that must read and one
 * of files that must fail, and both go through the same check. It opens the file on the fixture's
 * channel, reads, compares and closes again, so the cases of one test can share a channel number.
 * Expected values mostly come from the sample lines themselves, so numbers have to be turned back
 * into the text they had in the file.
 */
#include "records/caller_info.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record_file.h"
#include "support/sample_bbs.h"
#include "textio/field_reader.h"

namespace greldock::testing {
namespace {

// Every field of a caller, in file order, as text.
std::vector<std::string> fieldsOf(const CallerInfo& caller) {
    // std::to_string gives six decimals, so 14400 arrives as "14400.000000". Cutting the trailing
    // zeros leaves "14400." and cutting the point leaves "14400". The point shields the zeros in
    // front of it, so 0 comes out as "0" and not as an empty text.
    auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    return {caller.userNumber,
            caller.userName,
            caller.ignoredText3,
            std::to_string(caller.securityLevel),
            caller.ignoredText5,
            caller.ansi,
            number(caller.ignoredNumber7),
            caller.phone,
            caller.city,
            caller.state,
            caller.birthdate,
            number(caller.node),
            caller.ignoredText13,
            number(caller.baud),
            number(caller.ignoredNumber15),
            caller.rtsUsed,
            caller.errorCorrecting,
            caller.ignoredText18,
            caller.ignoredText19,
            caller.alias,
            caller.ripscrip};
}

// The sample board's drop-file lines with some of them changed.
std::vector<std::string> sampleLinesWith(
    const std::vector<std::pair<std::size_t, std::string>>& changes) {
    std::vector<std::string> lines = sampleDropFields();
    // Indexes count from 0: 3 is the security level, 11 the node and 13 the baud. An index must
    // lie within the sample's lines, because operator[] does not check it.
    for (const auto& [index, line] : changes) lines[index] = line;
    return lines;
}

// A drop file and what reading the caller from it gives: the 21 fields as
// text, or a failure; and the text a further read finds, when that matters.
struct CallerCase {
    std::string name;
    std::string bytes;
    // Stays empty in a case that must fail, where it is not compared.
    std::vector<std::string> fields;
    // Without a value the read must succeed.
    std::optional<FailureNumber> failure;
    // Without a value the check makes no further read.
    std::optional<std::string> textLeft;
};

CallerCase readsAs(std::string name, std::string bytes, std::vector<std::string> fields,
                   std::optional<std::string> textLeft = std::nullopt) {
    return {std::move(name), std::move(bytes), std::move(fields), std::nullopt,
            std::move(textLeft)};
}

CallerCase failsWith(std::string name, std::string bytes, FailureNumber failure) {
    return {std::move(name), std::move(bytes), {}, failure, std::nullopt};
}

// Cuts the last two bytes, one CR LF pair. The text must be at least that long, or the size would
// wrap around.
std::string withoutLastLineEnd(std::string bytes) {
    bytes.resize(bytes.size() - 2);
    return bytes;
}

std::string lfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    return bytes;
}

// In the case with the unquoted comma, JOHN takes the third field and pushes XXXXXXXX into the
// level, which reads as 0. The birthdate 01/02/70 lands in the node, where the number ends at the
// slash and gives 1. The sample's last line, N, is then what a further read finds.
std::vector<CallerCase> readableCases() {
    std::vector<std::string> beyond21 = sampleDropFields();
    beyond21.push_back("EXTRA");
    beyond21.push_back("99999");
    return {
        readsAs("one field a line", crlfLines(sampleDropFields()), sampleDropFields()),
        readsAs("city and state on one line, as real boards write them",
                crlfLines(usualLayoutDropLines()), sampleDropFields()),
        // Lines that hold the last field of one group and the first of the next.
        readsAs("fields on shared lines across the groups",
                "57\r\nSAMPLE CALLER\r\nXXXXXXXX\r\n10\r\nN,Y\r\n45\r\n555-555-0100\r\n"
                "SPRINGFIELD, IL\r\n01/02/70\r\n1,2\r\n14400,19200\r\nY\r\nY,N\r\nN\r\n"
                "NIGHT OWL\r\nN",
                sampleDropFields()),
        // Every value lands one field later; the 21st is left unread.
        readsAs("an unquoted comma in the name shifts every later field",
                crlfLines(sampleLinesWith({{1, "SMITH, JOHN"}})),
                {"57",    "SMITH",        "JOHN",        "0",  "10", "N", "0",
                 "45",    "555-555-0100", "SPRINGFIELD", "IL", "1",  "1", "2",
                 "14400", "19200",        "Y",           "Y",  "N",  "N", "NIGHT OWL"},
                "N"),
        readsAs("a quoted name keeps its comma",
                crlfLines(sampleLinesWith({{1, "\"SMITH, JOHN\""}})),
                sampleLinesWith({{1, "SMITH, JOHN"}})),
        readsAs("blank lines are empty texts and zeros",
                crlfLines(sampleLinesWith({{3, ""}, {7, ""}, {13, ""}})),
                sampleLinesWith({{3, "0"}, {7, ""}, {13, "0"}})),
        readsAs("a word for the level reads as 0", crlfLines(sampleLinesWith({{3, "NEW"}})),
                sampleLinesWith({{3, "0"}})),
        readsAs("lines behind the 21st are never read", crlfLines(beyond21), sampleDropFields(),
                "EXTRA"),
        readsAs("the last line needs no line end",
                withoutLastLineEnd(crlfLines(sampleDropFields())), sampleDropFields()),
    };
}

std::vector<CallerCase> failingCases() {
    // The first 20 fields stay whole, so it is the read of the 21st that runs past the end. Of the
    // other cases, 99999 is above 32767, the largest signed 16-bit value, and the % in 1.5% marks
    // the number as an integer, which it is not.
    std::vector<std::string> twenty = sampleDropFields();
    twenty.pop_back();
    return {
        failsWith("20 lines", crlfLines(twenty), FailureNumber::InputPastEndOfFile),
        failsWith("a level beyond 16 bits", crlfLines(sampleLinesWith({{3, "99999"}})),
                  FailureNumber::Overflow),
        failsWith("a baud beyond the float range", crlfLines(sampleLinesWith({{13, "1E400"}})),
                  FailureNumber::Overflow),
        failsWith("a node that is not whole but says it is",
                  crlfLines(sampleLinesWith({{11, "1.5%"}})), FailureNumber::TypeMismatch),
        // No CR and no comma: the first text runs through the whole file.
        failsWith("LF line ends", lfLines(sampleDropFields()), FailureNumber::InputPastEndOfFile),
    };
}

class CallerInfoReading : public RecordFile {
  protected:
    // Uses a new reader on the same channel, so the text it finds shows where reading the caller
    // left the channel.
    std::string nextText() { return FieldReader(channels, channel).readText(); }

    void check(const CallerCase& item) {
        SCOPED_TRACE(item.name);
        open(item.bytes);
        try {
            CallerInfo caller = readCallerInfo(channels, channel);
            // Reached only when the read returned, so a case that expects a failure is reported
            // here.
            EXPECT_FALSE(item.failure) << "the read did not fail";
            EXPECT_EQ(fieldsOf(caller), item.fields);
            // The channel stays open for whoever reads on.
            ASSERT_NE(channels.find(channel), nullptr);
            if (item.textLeft) {
                EXPECT_EQ(nextText(), *item.textLeft);
            }
        } catch (const Failure& failure) {
            // A case that should have read has no number to compare with, so IllegalFunctionCall
            // takes its place. The next check still reports the case if the read failed with just
            // that number.
            EXPECT_EQ(failure.number(), item.failure.value_or(FailureNumber::IllegalFunctionCall));
            EXPECT_TRUE(item.failure) << "failed with " << static_cast<int>(failure.number());
        }
        // Both outcomes come through here, because the next case opens its own file on the same
        // channel number.
        channels.closeChannel(channel);
    }
};

TEST_F(CallerInfoReading, FormsOfTheDropFile) {
    for (const CallerCase& item : readableCases()) check(item);
}

TEST_F(CallerInfoReading, ShortOrMalformedFilesFail) {
    for (const CallerCase& item : failingCases()) check(item);
}

}  // namespace
}  // namespace greldock::testing
