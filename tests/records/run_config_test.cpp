/*
 * Reads the three-field configuration from many forms of the file and checks the values, the
 * failures, the place where the channel is left and what an observer is told. The table tests turn
 * each outcome, configuration or failure, into one line of text, so a single comparison covers
 * both. They write real files to a scratch drive, while the observer test opens bytes directly in
 * a channel table of its own, which lets it compare offsets with the text it passed in.
 */
#include "records/run_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_file.h"
#include "textio/field_reader.h"

namespace greldock::testing {
namespace {

// A configuration shown as path|level|template, or the failure it gives.
std::string describe(const RunConfig& config) {
    return config.bbsPath + "|" + std::to_string(config.unvalidatedLevel) + "|" +
           config.templateName;
}

// Holds no bar, while a described configuration has at least two, so a failure cannot pass for a
// configuration.
std::string failed(FailureNumber number) {
    return "fails " + std::to_string(static_cast<int>(number));
}

class RunConfigReading : public RecordFile {
  protected:
    // Leaves the channel open whether the read succeeds or fails; the caller closes it before
    // reading the next case.
    std::string read(const std::string& bytes) {
        open(bytes);
        try {
            return describe(readRunConfig(channels, channel));
        } catch (const Failure& failure) {
            return failed(failure.number());
        }
    }
};

struct ConfigCase {
    std::string name;
    std::string bytes;
    // What read() returns: either path|level|template or "fails" with the failure's number.
    std::string expected;
};

TEST_F(RunConfigReading, FormsOfTheFile) {
    // Fields end at commas as well as at line ends, and a number also ends at a blank. So "10
    // NEWUSER" gives level 10 and leaves NEWUSER as the template, with WELCOME.TXT unread. With
    // "D:\BBS,ONE" the word ONE is taken as the level, which makes it 0, and 10 becomes the
    // template.
    const std::vector<ConfigCase> cases = {
        {"three lines", "D:\\BBS\r\n10\r\nWELCOME.TXT\r\n", "D:\\BBS|10|WELCOME.TXT"},
        {"one line", "D:\\BBS,10,WELCOME.TXT\r\n", "D:\\BBS|10|WELCOME.TXT"},
        {"mixed", "D:\\BBS,10\r\nWELCOME.TXT\r\n", "D:\\BBS|10|WELCOME.TXT"},
        {"no line end at the end", "D:\\BBS\r\n10\r\nWELCOME.TXT", "D:\\BBS|10|WELCOME.TXT"},
        {"blanks around values", "D:\\BBS   \r\n  10  \r\n WELCOME.TXT \r\n",
         "D:\\BBS|10|WELCOME.TXT"},
        {"a fourth line and field change nothing", "D:\\BBS\r\n10\r\nWELCOME.TXT,X\r\nY\r\n",
         "D:\\BBS|10|WELCOME.TXT"},
        {"a word behind the level becomes the template", "D:\\BBS\r\n10 NEWUSER\r\nWELCOME.TXT\r\n",
         "D:\\BBS|10|NEWUSER"},
        {"levels round ties to even", "D:\\BBS\r\n10.5\r\nW\r\n", "D:\\BBS|10|W"},
        {"11.5 rounds up", "D:\\BBS\r\n11.5\r\nW\r\n", "D:\\BBS|12|W"},
        {"a negative level", "D:\\BBS\r\n-1\r\nW\r\n", "D:\\BBS|-1|W"},
        {"a word for a level is 0", "D:\\BBS\r\nTEN\r\nW\r\n", "D:\\BBS|0|W"},
        {"an empty level line is 0", "D:\\BBS\r\n\r\nW\r\n", "D:\\BBS|0|W"},
        {"an empty third line is an empty template", "D:\\BBS\r\n10\r\n\r\n", "D:\\BBS|10|"},
        {"a quoted path keeps its comma", "\"D:\\BBS,ONE\"\r\n10\r\nW\r\n", "D:\\BBS,ONE|10|W"},
        {"an unquoted comma shifts the fields", "D:\\BBS,ONE\r\n10\r\nW\r\n", "D:\\BBS|0|10"},
    };
    for (const ConfigCase& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(read(item.bytes), item.expected);
        channels.closeChannel(channel);
    }
}

TEST_F(RunConfigReading, ShortOrMalformedFilesFail) {
    const std::string endOfInput = failed(FailureNumber::InputPastEndOfFile);
    // Three fields are required, and a missing line end does not excuse a missing one. 40000 is
    // above 32767, the largest signed 16-bit value, and the % claims an integer that 10.5 is not.
    const std::vector<ConfigCase> cases = {
        {"empty", "", endOfInput},
        {"path only", "D:\\BBS\r\n", endOfInput},
        {"two fields", "D:\\BBS\r\n10\r\n", endOfInput},
        {"two fields without a line end", "D:\\BBS\r\n10", endOfInput},
        {"a level beyond 16 bits", "D:\\BBS\r\n40000\r\nW\r\n", failed(FailureNumber::Overflow)},
        {"an unmet suffix", "D:\\BBS\r\n10.5%\r\nW\r\n", failed(FailureNumber::TypeMismatch)},
    };
    for (const ConfigCase& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(read(item.bytes), item.expected);
        channels.closeChannel(channel);
    }
}

TEST_F(RunConfigReading, LeavesTheChannelOpenBehindTheThirdField) {
    // All four values share one line, so the channel must stop in mid-line, right behind the third
    // comma, and not at the next line.
    open("D:\\BBS,10,WELCOME.TXT,EXTRA\r\n");
    readRunConfig(channels, channel);
    ASSERT_NE(channels.find(channel), nullptr);
    EXPECT_EQ(FieldReader(channels, channel).readText(), "EXTRA");
}

// Each field is shown to the observer once, where it lay in the file, with
// its value or, for the one that failed, the failure.
TEST(RecordObserver, SeesEachFieldOnceWithItsOffsetsAndItsValueOrFailure) {
    // Keeps a copy of each report, so the reports can be checked after the read has thrown.
    struct Fields final : RecordObserver {
        std::vector<FieldRead> seen;
        void fieldRead(const FieldRead& field) override { seen.push_back(field); }
    } observer;
    // 70000 does not fit 16 bits, so the read fails at the second field and no third one is
    // reported.
    const std::string bytes = "C:\\BBS\r\n70000\r\n";
    ChannelTable channels;
    channels.openBytes(bytes, 1);
    EXPECT_THROW(readRunConfig(channels, 1, observer), Failure);

    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(observer.seen.size(), 2u);
    const FieldRead& path = observer.seen[0];
    EXPECT_EQ(path.definition->name, "bbsPath");
    // The end offset lies behind the field's line end: the path runs from 0 to 8, six characters
    // and CR LF, and the level starts at 8.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(path.start),
                           static_cast<std::size_t>(path.end - path.start)),
              "C:\\BBS\r\n");
    EXPECT_EQ(std::get<std::string>(*path.value), "C:\\BBS");
    EXPECT_FALSE(path.failure);
    const FieldRead& level = observer.seen[1];
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(level.start),
                           static_cast<std::size_t>(level.end - level.start)),
              "70000\r\n");
    EXPECT_EQ(level.failure, FailureNumber::Overflow);
    EXPECT_FALSE(level.value);
    // The level's CR LF are the last bytes of the file, yet the field stopped at its line end and
    // did not meet the end of the file. WELCOME.TXT below has no line end and does meet it.
    EXPECT_FALSE(level.metEnd);

    channels.closeChannel(1);
    channels.openBytes("C:\\BBS\r\n10\r\nWELCOME.TXT", 1);
    // This ends the life of the elements that path and level refer to, so neither may be used from
    // here on.
    observer.seen.clear();
    readRunConfig(channels, 1, observer);
    ASSERT_EQ(observer.seen.size(), 3u);
    EXPECT_FALSE(observer.seen[1].metEnd);
    EXPECT_TRUE(observer.seen[2].metEnd);
    EXPECT_EQ(observer.seen[2].end, std::string("C:\\BBS\r\n10\r\nWELCOME.TXT").size());
}

}  // namespace
}  // namespace greldock::testing
