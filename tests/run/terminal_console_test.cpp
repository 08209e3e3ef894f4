/*
 * Checks the exact bytes the console writes, using a RecordingProcess that collects them in a
 * string instead of a terminal. The fixture opens the console through openConsole, which picks SGR
 * colours or plain bytes by whether the output is a terminal, so that flag and the size are set
 * before opening. The last test builds a ScreenConsole on a TerminalSurface directly to follow the
 * cursor through control bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_console.h"
#include "console/terminal_surface.h"
#include "run/exits.h"
#include "support/recording_process.h"

namespace greldock {
namespace {

using testing::RecordingProcess;

// The console as the program opens it on a terminal of the given size.
class TerminalConsoleTest : public ::testing::Test {
  protected:
    // Declared before the console, which writes to it, so that it is destroyed after the console.
    RecordingProcess process;
    std::unique_ptr<Console> console;

    void open(int width = 80, int height = 25) {
        process.outputIsTerminal = true;
        process.size = {width, height};
        console = openConsole(process);
    }
    // What was written since the last call.
    std::string taken() {
        std::string output = process.output;
        process.output.clear();
        return output;
    }
};

TEST_F(TerminalConsoleTest, BannerAndExitAreColouredWithSgrAndTheRunEndsWithOneReset) {
    open();
    showBanner(*console);
    showTrapExit(*console, Trap::ConfigTrap, "");
    console->finish();
    // The second finish must write nothing: the expected bytes end in a single reset.
    console->finish();
    // A colour sequence appears only where the colour changes, so the second exit line has none of
    // its own.
    EXPECT_EQ(process.output,
              "\x1b[25;96;40mGRELDOCK.EXE v1.03"
              "\x1b[25;35;40m by the GRELDOCK contributors.\r\n"
              "\x1b[25;93;40m      Free software; copy it to every sysop\r\n"
              "\r\n\r\n"
              "\x1b[25;91;40mGRELDOCK.CFG not found.\r\n"
              "Configuration file must be named GRELDOCK.CFG\r\n"
              "\x1b[0m");
}

TEST_F(TerminalConsoleTest, RedirectedOutputGetsPlainBytes) {
    process.outputIsTerminal = false;
    console = openConsole(process);
    showBanner(*console);
    console->finish();
    EXPECT_EQ(process.output,
              "GRELDOCK.EXE v1.03 by the GRELDOCK contributors.\r\n"
              "      Free software; copy it to every sysop\r\n");
}

TEST_F(TerminalConsoleTest, EachOperationIsWrittenOutBeforeItReturns) {
    open();
    console->setColor(12, 0);
    EXPECT_EQ(taken(), "");  // a colour alone shows nothing
    console->putText("abc");
    // Colour 12 is 8 + 4, bright red, which SGR numbers 91. The "d" that follows carries no
    // sequence because the colour is unchanged.
    EXPECT_EQ(taken(), "\x1b[25;91;40mabc");
    console->putLine("d");
    EXPECT_EQ(taken(), "d\r\n");
}

// The 41 x's fit on no line of 40 and are split after the 40th. The 11 z's would fit on a line but
// not in the 10 columns left after 30 y's, so they move to the next line whole.
TEST_F(TerminalConsoleTest, TextWrapsExplicitlyAtTheTerminalsWidth) {
    open(40, 10);
    console->putLine(std::string(41, 'x'));
    console->putText(std::string(30, 'y'));
    console->putText(std::string(11, 'z'));
    EXPECT_EQ(taken(), "\x1b[25;37;40m" + std::string(40, 'x') + "\r\nx\r\n" +
                           std::string(30, 'y') + "\r\n" + std::string(11, 'z'));
}

TEST_F(TerminalConsoleTest, BlinkingColoursUseSgrFiveAndBackgroundsShowAsTheirDarkHalf) {
    open();
    // 27 is 16 for blinking plus 11, light cyan (96). Background 9 loses its bright bit and
    // becomes 1, blue (44). The next sequence needs 25 to turn blinking off again.
    console->setColor(27, 9);
    console->putText("x");
    console->setColor(7, 0);
    console->putText("y");
    EXPECT_EQ(taken(), "\x1b[5;96;44mx\x1b[25;37;40my");
}

TEST_F(TerminalConsoleTest, EveryByteOfTextIsShownAsItsPcGlyphNeverAsATerminalCommand) {
    open();
    console->setColor(7, 0);
    // The NUL is appended separately and comes out as a blank.
    console->putText(std::string("\x1b[2J\x01\x08\x7f\x9b\xc8\xe1\xff", 11) + std::string(1, '\0'));
    EXPECT_EQ(taken(), "\x1b[25;37;40m\u2190[2J\u263A\u25D8\u2302\u00A2\u255A\u00DF\u00A0 ");
}

TEST(TerminalControlBytes, AnswerWithBellCursorMovesAndClearsWithinTheScreen) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The cursor is taken to start at column 1 of the bottom row (25).
    const Case cases[] = {
        {"bell", "\x07", "\a"},
        {"home", "\x0b", "\x1b[H"},
        {"clear", "\x0c", "\x1b[25;37;40m\x1b[2J\x1b[H"},
        {"up", "\x1e", "\x1b[1A"},
        {"down on the bottom row", "\x1f", ""},
        {"up then down", "\x1e\x1f", "\x1b[1A\x1b[1B"},
        {"right", "\x1c", "\x1b[2G"},
        {"left from column 1", "\x1d", "\x1b[1A\x1b[80G"},
        {"left", "\x1c\x1d", "\x1b[2G\r"},
        {"right from a full line", "\x0b" + std::string(80, 'x') + "\x1c",
         "\x1b[H\x1b[25;37;40m" + std::string(80, 'x') + "\x1b[1B\r"},
        {"right from a full line on the bottom row", std::string(80, 'x') + "\x1c",
         "\x1b[25;37;40m" + std::string(80, 'x')},
        {"up from a full line", std::string(80, 'x') + "\x1e",
         "\x1b[25;37;40m" + std::string(80, 'x') + "\x1b[1A\x1b[80G"},
    };
    // A new surface for each case puts the cursor back at its starting place. After 80 x's the
    // cursor still belongs to the full row: moving right goes to column 1 of the next row, or
    // nowhere on the bottom row, and moving up lands in column 80 of the row above.
    for (const Case& c : cases) {
        RecordingProcess process;
        TerminalSurface surface(process, {80, 25});
        ScreenConsole console(surface, surface.layout());
        console.putText(c.text);
        EXPECT_EQ(process.output, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace greldock
