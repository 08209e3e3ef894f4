/*
 * Drives PlainConsole and the exit screens against a RecordingProcess, which collects the bytes
 * that would reach the screen. The tests compare those bytes, or the column the console reports,
 * with exact expectations. Output depends on the column reached by earlier text, so the table
 * tests build a fresh process and console for each row.
 */
#include "console/plain_console.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure.h"
#include "run/exits.h"
#include "support/recording_process.h"
#include "support/run_screen.h"
#include "support/sample_bbs.h"

namespace greldock {
namespace {

using testing::bannerBytes;
using testing::configTrapLines;
using testing::dropFileTrapLines;
using testing::noUserLines;
using testing::RecordingProcess;
using testing::templateTrapLines;

class PlainConsoleTest : public ::testing::Test {
  protected:
    // Members are built in the order declared, so the process must stand before the console that
    // is constructed from it.
    RecordingProcess process;
    PlainConsole console{process};
};

TEST_F(PlainConsoleTest, BannerIsTwoPlainLinesWithoutAnyColourBytes) {
    showBanner(console);
    EXPECT_EQ(process.output, bannerBytes);
}

TEST(PlainConsole, EachExitWritesTwoEmptyLinesAndItsMessageLines) {
    struct Case {
        const char* what;
        void (*show)(Console&);
        std::string lines;
    };
    // The configuration and drop file rows pass a template name too, but their expected lines have
    // no place for it. The empty name checks that the template exit still writes its full set of
    // lines.
    const Case cases[] = {
        {"configuration", [](Console& c) { showTrapExit(c, Trap::ConfigTrap, "WELCOME.TXT"); },
         configTrapLines},
        {"drop file", [](Console& c) { showTrapExit(c, Trap::DropFileTrap, "WELCOME.TXT"); },
         dropFileTrapLines},
        {"template", [](Console& c) { showTrapExit(c, Trap::TemplateTrap, "WELCOME.TXT"); },
         templateTrapLines("WELCOME.TXT")},
        {"empty template name", [](Console& c) { showTrapExit(c, Trap::TemplateTrap, ""); },
         templateTrapLines("")},
        {"no user", [](Console& c) { showNoUserExit(c); }, noUserLines},
    };
    for (const Case& c : cases) {
        RecordingProcess process;
        PlainConsole console(process);
        showBanner(console);
        c.show(console);
        EXPECT_EQ(process.output, bannerBytes + c.lines) << c.what;
    }
}

TEST(PlainConsole, ATextThatWouldRunPastColumnEightyOfABegunLineStartsANewLine) {
    struct Case {
        std::size_t begun;  // bytes already on the line
        std::size_t length;
        bool newLine;
    };
    // The limit is 80 bytes on a line: 18 + 62 = 80 stays, 18 + 63 = 81 moves to a new line. With
    // nothing begun, 85 bytes stay where they are, since a break would gain no room.
    for (Case c : {Case{18, 62, false}, Case{18, 63, true}, Case{18, 70, true}, Case{0, 85, false},
                   Case{80, 1, true}, Case{79, 1, false}, Case{5, 0, false}}) {
        RecordingProcess process;
        PlainConsole console(process);
        console.putText(std::string(c.begun, 'b'));
        console.putLine(std::string(c.length, 'x'));
        // The break comes before the text, which is then written in one piece rather than split at
        // the edge.
        std::string expected = std::string(c.begun, 'b') + (c.newLine ? "\r\n" : "") +
                               std::string(c.length, 'x') + "\r\n";
        EXPECT_EQ(process.output, expected) << c.begun << " then " << c.length;
    }
}

TEST_F(PlainConsoleTest, ALongTemplateNameInAnExitLineIsWrittenWholeOnItsOwnLine) {
    showBanner(console);
    std::string name(70, 'N');
    showTrapExit(console, Trap::TemplateTrap, name);
    EXPECT_EQ(process.output, bannerBytes + templateTrapLines(name));
}

TEST_F(PlainConsoleTest, CarriageReturnsAndLineFeedsBecomeLineEndsAndOtherBytesPassUnchanged) {
    std::string text("a\nb\rc\x0b\x0c\x07\x1b\x1c\xc8");
    // The zero bytes are appended apart because a string built from a literal ends at its first
    // zero byte.
    text.append(2, '\0');
    console.putText(text);
    EXPECT_EQ(process.output,
              std::string("a\r\nb\r\nc\x0b\x0c\x07\x1b\x1c\xc8") + std::string(2, '\0'));
}

TEST(PlainConsole, TheColumnCountFollowsTheBytesWritten) {
    struct Case {
        std::string text;
        int column;
    };
    // Columns count from 1 and name the place of the next byte, so "abc" gives 4. A tab moves on
    // to the next of 9, 17 and so on: from 4 to 9, and from 9 to 17. Vertical tab and form feed
    // return to 1, a bell counts as one column, and 100 bytes give 101 with no wrap at 80.
    for (const Case& c : {Case{"abc", 4}, Case{"ab\ncd", 3}, Case{"ab\rc", 2}, Case{"abc\x0b", 1},
                          Case{"abc\x0c", 1}, Case{"\x07", 2}, Case{"\t", 9}, Case{"abc\t", 9},
                          Case{"abcdefgh\t", 17}, Case{std::string(100, 'x'), 101}}) {
        RecordingProcess process;
        PlainConsole console(process);
        console.putText(c.text);
        EXPECT_EQ(console.outColumn(), c.column) << c.text;
    }
}

TEST_F(PlainConsoleTest, AnEmptyTextAfterAnOverlongLineStillFits) {
    console.putText(std::string(100, 'x'));
    // Clears only the recorded bytes; the console still stands at column 101, past the edge, where
    // an empty text must not cause a break.
    process.output.clear();
    console.putText("");
    console.putLine("");
    EXPECT_EQ(process.output, "\r\n");
}

TEST_F(PlainConsoleTest, SetColorWritesNothingAndAColourOutOfRangeFailsWithFive) {
    console.setColor(12, 0);
    EXPECT_EQ(process.output, "");
    try {
        console.setColor(32, 0);
        ADD_FAILURE() << "foreground 32 was taken";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
    }
    // The refused call must leave the colour set before it in place.
    EXPECT_EQ(console.color().foreground(), 12);
    EXPECT_EQ(process.output, "");
}

}  // namespace
}  // namespace greldock
