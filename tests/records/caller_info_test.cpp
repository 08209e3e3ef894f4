#include "records/caller_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_file.h"
#include "support/sample_bbs.h"
#include "textio/field_reader.h"

namespace greldock::testing {
namespace {

// Every field of a caller, in file order, as text.
std::vector<std::string> fieldsOf(const CallerInfo& caller) {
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

class CallerInfoReading : public RecordFile {
  protected:
    FailureNumber failureOf(const std::string& bytes) {
        open(bytes);
        try {
            readCallerInfo(channels, channel);
        } catch (const Failure& failure) {
            return failure.number();
        }
        ADD_FAILURE() << "the read did not fail";
        return FailureNumber::IllegalFunctionCall;
    }

    std::string nextText() { return FieldReader(channels, channel).readText(); }
};

TEST_F(CallerInfoReading, PlainFileGivesEveryFieldInOrder) {
    open(crlfLines(sampleDropFields()));
    EXPECT_EQ(fieldsOf(readCallerInfo(channels, channel)), sampleDropFields());
    EXPECT_NE(channels.find(channel), nullptr);
}

TEST_F(CallerInfoReading, FieldsOnSharedLinesAcrossTheGroupsReadAlike) {
    // City and state on one line, and lines that hold the last field of one
    // group and the first of the next.
    open(
        "57\r\nSAMPLE CALLER\r\nXXXXXXXX\r\n10\r\nN,Y\r\n45\r\n555-555-0100\r\n"
        "SPRINGFIELD, IL\r\n01/02/70\r\n1,2\r\n14400,19200\r\nY\r\nY,N\r\nN\r\n"
        "NIGHT OWL\r\nN");
    EXPECT_EQ(fieldsOf(readCallerInfo(channels, channel)), sampleDropFields());
}

TEST_F(CallerInfoReading, UnquotedCommaInTheNameShiftsEveryLaterField) {
    std::vector<std::string> lines = sampleDropFields();
    lines[1] = "SMITH, JOHN";
    open(crlfLines(lines));
    CallerInfo caller = readCallerInfo(channels, channel);
    EXPECT_EQ(caller.userName, "SMITH");
    EXPECT_EQ(caller.ignoredText3, "JOHN");
    EXPECT_EQ(caller.securityLevel, 0);  // it read XXXXXXXX
    EXPECT_EQ(caller.ignoredText5, "10");
    EXPECT_EQ(caller.ripscrip, "NIGHT OWL");
    EXPECT_EQ(nextText(), "N");  // the 21st value is left unread
}

TEST_F(CallerInfoReading, QuotedNameKeepsItsComma) {
    std::vector<std::string> lines = sampleDropFields();
    lines[1] = "\"SMITH, JOHN\"";
    open(crlfLines(lines));
    CallerInfo caller = readCallerInfo(channels, channel);
    EXPECT_EQ(caller.userName, "SMITH, JOHN");
    EXPECT_EQ(caller.ignoredText3, "XXXXXXXX");
    EXPECT_EQ(caller.securityLevel, 10);
    EXPECT_EQ(caller.ripscrip, "N");
}

TEST_F(CallerInfoReading, BlankLinesAreFields) {
    std::vector<std::string> lines = sampleDropFields();
    lines[3] = "";
    lines[7] = "";
    lines[13] = "";
    open(crlfLines(lines));
    CallerInfo caller = readCallerInfo(channels, channel);
    EXPECT_EQ(caller.securityLevel, 0);
    EXPECT_EQ(caller.phone, "");
    EXPECT_EQ(caller.baud, 0);
    EXPECT_EQ(caller.city, "SPRINGFIELD");
    EXPECT_EQ(caller.ripscrip, "N");
}

TEST_F(CallerInfoReading, LevelWordReadsAsZero) {
    std::vector<std::string> lines = sampleDropFields();
    lines[3] = "NEW";
    open(crlfLines(lines));
    EXPECT_EQ(readCallerInfo(channels, channel).securityLevel, 0);
}

TEST_F(CallerInfoReading, LinesBehindThe21stAreNeverRead) {
    std::vector<std::string> lines = sampleDropFields();
    lines.push_back("EXTRA");
    lines.push_back("99999");
    open(crlfLines(lines));
    EXPECT_EQ(readCallerInfo(channels, channel).ripscrip, "N");
    EXPECT_EQ(nextText(), "EXTRA");
}

TEST_F(CallerInfoReading, LastLineWithoutLineEndIsReadWhole) {
    std::string bytes = crlfLines(sampleDropFields());
    bytes.resize(bytes.size() - 2);
    open(bytes);
    EXPECT_EQ(readCallerInfo(channels, channel).ripscrip, "N");
}

TEST_F(CallerInfoReading, ShortOrMalformedFilesFail) {
    std::vector<std::string> twenty = sampleDropFields();
    twenty.pop_back();
    EXPECT_EQ(failureOf(crlfLines(twenty)), FailureNumber::InputPastEndOfFile);
    channels.closeChannel(channel);

    std::vector<std::string> lines = sampleDropFields();
    lines[3] = "99999";
    EXPECT_EQ(failureOf(crlfLines(lines)), FailureNumber::Overflow);
    channels.closeChannel(channel);

    lines = sampleDropFields();
    lines[13] = "1E400";
    EXPECT_EQ(failureOf(crlfLines(lines)), FailureNumber::Overflow);
    channels.closeChannel(channel);

    lines = sampleDropFields();
    lines[11] = "1.5%";
    EXPECT_EQ(failureOf(crlfLines(lines)), FailureNumber::TypeMismatch);
    channels.closeChannel(channel);

    // LF line ends and no comma: the first text runs through the whole file.
    std::string lfOnly;
    for (const std::string& line : sampleDropFields()) lfOnly += line + "\n";
    EXPECT_EQ(failureOf(lfOnly), FailureNumber::InputPastEndOfFile);
}

}  // namespace
}  // namespace greldock::testing
