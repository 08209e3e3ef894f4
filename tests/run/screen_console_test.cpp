/*
 * Writes through a ScreenConsole to an in-memory ScreenModel, then reads back the glyphs,
 * attributes, bells and cursor that result. Tests on the fixture start from a default screen,
 * while those about scrolling and clearing start from markedScreen, where the letter a row holds
 * shows whether and how far it has moved. The expectations share two rules: the console's window
 * is rows 1 to 24, so row 25 keeps its marks, and a full line leaves the console at column 81
 * until something more has to be placed. The colour in force when a row is blanked decides the
 * attribute of its blanks.
 */
#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure.h"
#include "run/exits.h"
#include "support/screen_model.h"

namespace greldock {
namespace {

// A PC screen whose every cell tells where it was before the run: row r holds
// the letter 'a' + r - 1 in attribute 0x17, the last row '#' in attribute 0x4F.
ScreenModel markedScreen(ScreenPosition cursor) {
    ScreenModel screen(80, 25, cursor);
    for (int row = 1; row <= 25; ++row) {
        // Row 1 holds 'a', row 10 'j', row 23 'w' and row 24 'x'. Row 25 differs in both glyph and
        // attribute, so a scroll or clear that reached it would show in either.
        ScreenCell mark = row == 25 ? ScreenCell{'#', 0x4F}
                                    : ScreenCell{static_cast<unsigned char>('a' + row - 1), 0x17};
        for (int column = 1; column <= 80; ++column) screen.setCell(row, column, mark);
    }
    return screen;
}

std::string filled(char glyph, std::size_t count) {
    return std::string(count, glyph);
}

// The text may be at most 80 bytes long: the subtraction is unsigned, so a longer one would ask
// for a huge number of blanks and throw.
std::string padded(const std::string& text) {
    return text + filled(' ', 80 - text.size());
}

// Every cell from `first` to `last` of a row carries the attribute.
void expectAttribute(const ScreenModel& screen, int row, int first, int last, int attribute) {
    for (int column = first; column <= last; ++column) {
        EXPECT_EQ(screen.cell(row, column).attribute, attribute)
            << "row " << row << ", column " << column;
    }
}

class ScreenConsoleTest : public ::testing::Test {
  protected:
    ScreenModel screen;
    // Must stay declared after `screen`: members are initialised in order of declaration, and the
    // console is built from the screen and its layout.
    ScreenConsole console{screen, screen.layout()};
};

TEST_F(ScreenConsoleTest, BannerShowsTitleAndCreditOnOneRowAndRightsBelowInTheirColours) {
    showBanner(console);
    EXPECT_EQ(screen.rowText(1), padded(std::string(bannerTitle) + std::string(bannerCredit)));
    // The title takes columns 1 to 18 and the credit the 30 columns from 19 to 48. Each is checked
    // in its own colour, so a colour set too early or too late shows at the boundary.
    expectAttribute(screen, 1, 1, 18, 11);
    expectAttribute(screen, 1, 19, 48, 5);
    EXPECT_EQ(screen.rowText(2), padded(std::string(bannerRights)));
    expectAttribute(screen, 2, 1, 43, 14);
    EXPECT_EQ(screen.rowText(3), padded(""));
    EXPECT_EQ(console.row(), 3);
    EXPECT_EQ(console.column(), 1);
    EXPECT_EQ(console.attribute(), 14);
}

TEST_F(ScreenConsoleTest, TextLongerThanTheRoomLeftStartsOnANewRow) {
    console.putText(filled('t', 18));
    // 18 + 70 = 88 is more than 80, so the text is not split: all of it goes to row 2 and ends
    // before column 71.
    console.putText(filled('x', 70));
    EXPECT_EQ(screen.rowText(1), padded(filled('t', 18)));
    EXPECT_EQ(screen.rowText(2), padded(filled('x', 70)));
    EXPECT_EQ(console.row(), 2);
    EXPECT_EQ(console.column(), 71);
}

TEST_F(ScreenConsoleTest, TextThatExactlyFillsTheRoomLeftStaysOnItsRow) {
    console.putText(filled('t', 18));
    // 18 + 62 = 80 is the largest length that still fits. The console then stands one past the
    // row, at 81, but the screen's cursor has no such column and stays on 80.
    console.putText(filled('x', 62));
    EXPECT_EQ(screen.rowText(1), filled('t', 18) + filled('x', 62));
    EXPECT_EQ(console.column(), 81);  // the line is full
    EXPECT_EQ(screen.cursor().column, 80);
}

TEST_F(ScreenConsoleTest, EightyBytesAndALineEndFillExactlyOneRow) {
    console.putLine(filled('a', 80));
    // The line end after 80 bytes must use up the pending wrap instead of adding a second row;
    // otherwise "b" would land on row 3.
    console.putLine("b");
    EXPECT_EQ(screen.rowText(1), filled('a', 80));
    EXPECT_EQ(screen.rowText(2), padded("b"));
    EXPECT_EQ(console.row(), 3);
}

TEST_F(ScreenConsoleTest, EightyOneBytesWrapTheLastOneOntoTheNextRow) {
    // At column 1 a new row gives no more room, so the text is split: 80 bytes on row 1, one on
    // row 2, and the line end then moves to row 3.
    console.putLine(filled('a', 81));
    EXPECT_EQ(screen.rowText(1), filled('a', 80));
    EXPECT_EQ(screen.rowText(2), padded("a"));
    EXPECT_EQ(console.row(), 3);
    EXPECT_EQ(console.column(), 1);
}

TEST_F(ScreenConsoleTest, TextLongerThanARowAfterABegunLineStartsAtColumnOneAndWraps) {
    console.putText("ab");
    // Only 78 columns are left after "ab", so the text first moves to a new row, although it is
    // too long for that one too. Its 100 bytes then split into 80 and 20.
    console.putText(filled('x', 100));
    EXPECT_EQ(screen.rowText(1), padded("ab"));
    EXPECT_EQ(screen.rowText(2), filled('x', 80));
    EXPECT_EQ(screen.rowText(3), padded(filled('x', 20)));
}

TEST_F(ScreenConsoleTest, EmptyTextFitsAndMovesNothing) {
    console.putText(filled('a', 80));
    // Zero bytes fit even in zero columns of room, so the full line stays pending at column 81 and
    // no new row begins.
    console.putText("");
    EXPECT_EQ(console.row(), 1);
    EXPECT_EQ(console.column(), 81);
}

TEST_F(ScreenConsoleTest, TwoEmptyLinesAtColumnOneGiveTwoBlankRows) {
    console.putLine("first");
    // Each empty line still performs its line end, so a line end at column 1 is not swallowed:
    // rows 2 and 3 stay blank and "last" lands on row 4.
    console.putLine("");
    console.putLine("");
    console.putLine("last");
    EXPECT_EQ(screen.rowText(2), padded(""));
    EXPECT_EQ(screen.rowText(3), padded(""));
    EXPECT_EQ(screen.rowText(4), padded("last"));
}

TEST(ScreenConsole, ALineEndOnTheWindowsBottomRowScrollsTheWindowAndLeavesTheLastRow) {
    ScreenModel screen = markedScreen({24, 1});
    ScreenConsole console(screen, screen.layout());
    console.setColor(12, 0);
    console.putLine("Z");
    for (int row = 1; row <= 22; ++row) {
        // After one scroll, row r holds what row r + 1 held, the letter 'a' + r: row 1 now shows
        // 'b'. The loop stops at 22 because row 23 received the old row 24, whose first 'x' had
        // been overwritten by "Z".
        EXPECT_EQ(screen.cell(row, 1).glyph, 'a' + row) << "row " << row;
    }
    EXPECT_EQ(screen.rowText(23), "Z" + filled('x', 79));
    EXPECT_EQ(screen.rowText(24), padded(""));
    expectAttribute(screen, 24, 1, 80, 12);  // the row scrolled in has the colour in force
    EXPECT_EQ(screen.rowText(25), filled('#', 80));
    expectAttribute(screen, 25, 1, 80, 0x4F);
    EXPECT_EQ(console.row(), 24);
}

TEST(ScreenConsole, ACursorOnTheLastRowAtStartMovesUpAndTheFirstSetColorScrollsInLightGrey) {
    ScreenModel screen = markedScreen({25, 1});
    ScreenConsole console(screen, screen.layout());
    // Row 25 is outside the window, so the console reports row 24 from the start, before anything
    // has been written.
    EXPECT_EQ(console.row(), 24);
    showBanner(console);
    // The banner began on row 24 and two line ends scrolled it up to row 22.
    EXPECT_EQ(screen.rowText(21), filled('x', 80));
    EXPECT_EQ(screen.rowText(22), padded(std::string(bannerTitle) + std::string(bannerCredit)));
    expectAttribute(screen, 22, 1, 18, 11);
    expectAttribute(screen, 22, 49, 80, 7);  // blank since the start-up scroll, before any colour
    EXPECT_EQ(screen.rowText(23), padded(std::string(bannerRights)));
    // This row was scrolled in by the last line end, when the colour of the rights line was in
    // force.
    expectAttribute(screen, 24, 1, 80, 14);
    EXPECT_EQ(screen.rowText(25), filled('#', 80));
}

TEST(ScreenConsole, ACursorAboveTheLastRowAtStartCausesNoScroll) {
    ScreenModel screen = markedScreen({10, 5});
    ScreenConsole console(screen, screen.layout());
    console.setColor(11, 0);
    console.putText("X");
    EXPECT_EQ(screen.rowText(1), filled('a', 80));
    // The glyph replaces column 5 alone: four 'j' before it and 75 after it make up the 80.
    EXPECT_EQ(screen.rowText(10), "jjjjX" + filled('j', 75));
}

TEST_F(ScreenConsoleTest, AnExitAroundALongTemplateNameWrapsAtColumnEighty) {
    showBanner(console);
    std::string name = filled('N', 66) + ".TXT";  // 70 characters
    showTrapExit(console, Trap::TemplateTrap, name);
    // 3 + 70 + 12 = 85 characters, so 5 run over onto row 6. The second line has 14 + 70 + 20 =
    // 104, so 24 run over onto row 8.
    std::string first = "No " + name + " file found.";
    std::string second = "Make sure the " + name + " file is in the same";
    EXPECT_EQ(screen.rowText(3), padded(""));
    EXPECT_EQ(screen.rowText(4), padded(""));
    EXPECT_EQ(screen.rowText(5), first.substr(0, 80));
    EXPECT_EQ(screen.rowText(6), padded(first.substr(80)));
    EXPECT_EQ(screen.rowText(7), second.substr(0, 80));
    EXPECT_EQ(screen.rowText(8), padded(second.substr(80)));
    EXPECT_EQ(screen.rowText(9), padded("directory as GRELDOCK.EXE!"));
    expectAttribute(screen, 5, 1, 80, 12);
    expectAttribute(screen, 6, 1, 5, 12);
    expectAttribute(screen, 9, 1, 26, 12);
    EXPECT_EQ(console.row(), 10);
    EXPECT_EQ(console.column(), 1);
}

// The foreground gives its low four bits, and 16 or more adds blink (128); the background gives
// only its low three bits. So 27 on 1 is 11 + 16 + 128 = 155, 12 on 9 is 12 + 16 = 28, and 0 on 8
// is 0. The getters still return the numbers as they were passed in.
TEST(ConsoleColors, AttributeIsForegroundPlusSixteenTimesBackgroundPlusBlink) {
    struct Case {
        int foreground, background, attribute;
    };
    for (Case c :
         {Case{11, 0, 11}, Case{5, 0, 5}, Case{14, 0, 14}, Case{12, 0, 12}, Case{15, 7, 127},
          Case{16, 0, 128}, Case{27, 1, 155}, Case{12, 9, 28}, Case{31, 15, 255}, Case{0, 8, 0}}) {
        ScreenModel screen;
        ScreenConsole console(screen, screen.layout());
        console.setColor(static_cast<std::int16_t>(c.foreground),
                         static_cast<std::int16_t>(c.background));
        console.putText("x");
        EXPECT_EQ(screen.cell(1, 1).attribute, c.attribute)
            << c.foreground << " on " << c.background;
        EXPECT_EQ(console.foreground(), c.foreground);
        EXPECT_EQ(console.background(), c.background);
    }
}

TEST_F(ScreenConsoleTest, TextBeforeAnyColourIsLightGreyOnBlack) {
    console.putText("x");
    EXPECT_EQ(screen.cell(1, 1).attribute, 7);
}

TEST_F(ScreenConsoleTest, AColourOutOfRangeFailsWithFiveAndKeepsTheColourInForce) {
    console.setColor(11, 0);
    // Accepted are foregrounds 0 to 31 and backgrounds 0 to 15; the first four pairs lie just
    // outside one of these limits. Both numbers have to be checked before either is stored, or a
    // valid half of a refused pair would replace the colour in force.
    for (auto [foreground, background] : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{0, 16},
                                          std::pair{0, -1}, std::pair{1000, 3}}) {
        try {
            console.setColor(static_cast<std::int16_t>(foreground),
                             static_cast<std::int16_t>(background));
            ADD_FAILURE() << foreground << " on " << background << " was taken";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
        }
        EXPECT_EQ(console.foreground(), 11);
        EXPECT_EQ(console.background(), 0);
        EXPECT_EQ(console.attribute(), 11);
    }
}

TEST(ScreenConsole, ATabMovesTheNextGlyphToTheNextTabStop) {
    struct Case {
        int before;  // glyphs put before the tab
        int row;     // where the glyph after it lands
        int column;
    };
    // Tab stops are columns 1, 9, 17 and so on up to 73. Eight glyphs leave the cursor on the stop
    // at 9, so the tab goes on to 17; from column 73 or later no stop is left on the row, and the
    // glyph lands on row 2, column 1.
    for (Case c : {Case{0, 1, 9}, Case{1, 1, 9}, Case{7, 1, 9}, Case{8, 1, 17}, Case{71, 1, 73},
                   Case{72, 2, 1}, Case{79, 2, 1}}) {
        ScreenModel screen;
        ScreenConsole console(screen, screen.layout());
        console.putText(filled('-', static_cast<std::size_t>(c.before)) + "\t*");
        EXPECT_EQ(screen.cell(c.row, c.column).glyph, '*') << "after " << c.before;
        if (c.row == 1) {
            EXPECT_EQ(screen.cell(1, c.column - 1).glyph, ' ') << "after " << c.before;
        }
    }
}

TEST_F(ScreenConsoleTest, BytesThatAreNotControlsArePutAsGlyphs) {
    // The length 5 is given and the zero byte is added as a string of its own, because a plain C
    // string would end at the zero.
    console.putText(std::string("\x01\x1b\x08\xc8\x7f", 5) + std::string(1, '\0'));
    const unsigned char expected[] = {0x01, 0x1b, 0x08, 0xc8, 0x7f, 0x00};
    for (int column = 1; column <= 6; ++column) {
        EXPECT_EQ(screen.cell(1, column).glyph, expected[column - 1]) << "column " << column;
    }
    EXPECT_EQ(console.column(), 7);
}

TEST(ScreenConsole, CursorControlBytesStopAtTheWindowsEdges) {
    struct Case {
        const char* what;
        ScreenPosition start;
        bool fullLine;  // the byte follows a whole row of glyphs put from column 1
        char byte;
        int row, column;  // the console's cursor afterwards
    };
    // A full line counts as column 81: a left move from it gives 80, not 79, and a right move
    // wraps as from column 80. On row 24 there is no row to wrap to, so the cursor stays where it
    // is, even at 81. Line feed and carriage return each act as a whole line end, to column 1 of
    // the next row.
    const Case cases[] = {
        {"right", {5, 10}, false, 28, 5, 11},
        {"right from the last column", {5, 80}, false, 28, 6, 1},
        {"right from a full line", {5, 1}, true, 28, 6, 1},
        {"right on the bottom row's last column", {24, 80}, false, 28, 24, 80},
        {"right on the bottom row's full line", {24, 1}, true, 28, 24, 81},
        {"left", {5, 10}, false, 29, 5, 9},
        {"left from column 1", {5, 1}, false, 29, 4, 80},
        {"left on the top row's column 1", {1, 1}, false, 29, 1, 1},
        {"left from a full line", {5, 1}, true, 29, 5, 80},
        {"up", {5, 10}, false, 30, 4, 10},
        {"up on the top row", {1, 10}, false, 30, 1, 10},
        {"down", {5, 10}, false, 31, 6, 10},
        {"down on the bottom row", {24, 10}, false, 31, 24, 10},
        {"home", {12, 40}, false, 11, 1, 1},
        {"bell", {12, 40}, false, 7, 12, 40},
        {"line feed", {12, 40}, false, 10, 13, 1},
        {"carriage return", {12, 40}, false, 13, 13, 1},
    };
    for (const Case& c : cases) {
        ScreenModel screen = markedScreen(c.start);
        ScreenConsole console(screen, screen.layout());
        // The 80 glyphs fill the row without wrapping, so the control byte meets the pending wrap.
        console.putText((c.fullLine ? filled('F', 80) : "") + std::string(1, c.byte));
        EXPECT_EQ(console.row(), c.row) << c.what;
        EXPECT_EQ(console.column(), c.column) << c.what;
        EXPECT_EQ(screen.cursor().row, c.row) << c.what;
        EXPECT_EQ(screen.cursor().column, std::min(c.column, 80)) << c.what;
        // None of them scrolls.
        EXPECT_EQ(screen.rowText(1), filled('a', 80)) << c.what;
        EXPECT_EQ(screen.bells(), c.byte == 7 ? 1 : 0) << c.what;
    }
}

TEST(ScreenConsole, ADownMoveOnTheBottomRowNeverScrolls) {
    ScreenModel screen = markedScreen({24, 10});
    ScreenConsole console(screen, screen.layout());
    console.putText("\x1f*");
    // Row 23 would hold 'x' had the window scrolled.
    EXPECT_EQ(screen.rowText(23), filled('w', 80));
    EXPECT_EQ(screen.cell(24, 10).glyph, '*');
}

TEST(ScreenConsole, AFormFeedClearsTheWindowInTheColourInForceAndHomesTheCursor) {
    ScreenModel screen = markedScreen({12, 40});
    ScreenConsole console(screen, screen.layout());
    console.setColor(14, 1);
    console.putText("\x0c*");
    EXPECT_EQ(screen.rowText(1), padded("*"));
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(screen.rowText(row), padded("")) << row;
    // Attribute 30 is foreground 14 plus 16 times background 1, and it is expected on cleared
    // cells where no glyph was put.
    expectAttribute(screen, 24, 1, 80, 30);
    EXPECT_EQ(screen.rowText(25), filled('#', 80));
    expectAttribute(screen, 25, 1, 80, 0x4F);
}

}  // namespace
}  // namespace greldock
