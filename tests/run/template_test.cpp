/*
 * Runs the built program in a temporary drive tree and checks how it copies a template into the
 * caller's display file. A test calls prepare first, which lays out the configuration, the drop
 * file, the template and the display directory, then adds or changes files, runs the program on
 * the tree's root and compares output and files byte for byte. A run that copies prints the banner
 * alone. One that fails in the template stage adds the trap lines but still exits with 0, so the
 * output and the files tell the two apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// A BBS under C:\BBS whose caller is not yet validated.
class TemplateRun : public ::testing::Test {
  protected:
    TempTree tree;

    // templateBytes goes to BBS/WELCOME.TXT even when templateName names something else. The
    // refused cases rely on that to check that this file is untouched. A test that wants other
    // contents at one of these paths writes or removes them after this call.
    void prepare(const std::string& templateBytes, const std::string& userNumber = "57",
                 const std::string& templateName = "WELCOME.TXT") {
        tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\n" + templateName + "\r\n");
        tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.userNumber = userNumber}));
        tree.writeFile("BBS/WELCOME.TXT", templateBytes);
        tree.makeDirectory("BBS/DISPLAY");
    }

    // The names come in the order listAll gives them, and the tests compare that order too. The 12
    // cut off is the length of "BBS/DISPLAY/", so "BBS/DISPLAY/57.BBS" becomes "57.BBS".
    std::vector<std::string> displayDirectory() const {
        std::vector<std::string> names;
        for (const std::string& name : tree.listAll()) {
            // With position 0, rfind can match at the start of the name only, so this is a prefix
            // test.
            if (name.rfind("BBS/DISPLAY/", 0) == 0)
                names.push_back(name.substr(12));
        }
        return names;
    }

    // The run failed in the template stage: its exit lines and a complete notice.
    void expectTemplateTrap(const ProgramRun& run, const std::string& templateName,
                            const std::string& userNumber = "57") {
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, bannerBytes + templateTrapLines(templateName));
        // The notice is expected whole although the template stage failed, and it depends on the
        // user number of the drop file.
        EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"),
                  sampleNoticeBlock({.userNumber = userNumber}));
    }
};

struct CopyCase {
    std::string name;
    std::string templateBytes;
    std::string displayBytes;
};

class CopyTemplate : public TemplateRun, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTemplate, WritesTheCallersDisplayFile) {
    prepare(GetParam().templateBytes);
    // The older notice is there to show that a run replaces 1.BBS: the exact comparison below
    // would fail if the new block were appended.
    tree.writeFile("BBS/DISPLAY/1.BBS", "an older notice\r\n");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/57.BBS"), GetParam().displayBytes);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/1.BBS"), sampleNoticeBlock());
}

// Gives 79,890 bytes: 3000 lines of 23 fixed bytes plus 10,890 digits. That is more than a 16-bit
// length can count.
std::string manyLines() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of the template\r\n";
    return text;
}

// The pairs fix these rules: a carriage return ends a line and takes a following line feed with
// it, a line feed alone is ordinary text, NUL bytes vanish, 0x1A ends the input, and each line is
// written with CR LF. In "A\0B\r\n\0" the last NUL is a line of its own that comes out empty,
// hence the second "\r\n". The literals are split after \x1A because a hex escape would swallow
// the following A or B as another digit.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CopyTemplate,
    ::testing::Values(CopyCase{"CrLfLines", "A\r\nB\r\nC\r\n", "A\r\nB\r\nC\r\n"},
                      CopyCase{"NoLineEndAtTheEnd", "A\r\nB\r\nC", "A\r\nB\r\nC\r\n"},
                      CopyCase{"LoneCarriageReturns", "A\rB\r", "A\r\nB\r\n"},
                      CopyCase{"LineFeedsOnly", "A\nB\nC\n", "A\nB\nC\n\r\n"},
                      CopyCase{"LineFeedAndCarriageReturnInsideALine", "A\n\rB\r\n", "A\n\rB\r\n"},
                      CopyCase{"NulBytesLeftOut", std::string("A\0B\r\n\0", 6), "AB\r\n\r\n"},
                      CopyCase{"CtrlZAfterTheLastLine", "A\r\nB\r\n\x1A", "A\r\nB\r\n"},
                      CopyCase{"CtrlZEndsTheCopy",
                               "A\r\n\x1A"
                               "B\r\n",
                               "A\r\n"},
                      CopyCase{"EmptyTemplate", "", ""},
                      CopyCase{"TemplateBeginsWithCtrlZ",
                               "\x1A"
                               "A\r\n",
                               ""},
                      CopyCase{"HighBytesAndControls", "\x80\xFF\t\"a,b\" \r\n",
                               "\x80\xFF\t\"a,b\" \r\n"},
                      CopyCase{"ManyBlocks", manyLines(), manyLines()}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// The old file is 5000 bytes and the new one 5, so any byte left over from the old contents would
// show.
TEST_F(TemplateRun, AnOlderLongerDisplayFileIsReplaced) {
    prepare("NEW\r\n");
    tree.writeFile("BBS/DISPLAY/57.BBS", std::string(5000, 'o'));
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.output, bannerBytes);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/57.BBS"), "NEW\r\n");
}

TEST_F(TemplateRun, ALowerCaseUserNumberNamesAnUpperCaseFile) {
    prepare("HI\r\n", "ab");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.output, bannerBytes);
    EXPECT_EQ(displayDirectory(), (std::vector<std::string>{"1.BBS", "AB.BBS"}));
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/AB.BBS"), "HI\r\n");
}

// A blank is accepted where the refused cases below show that '+', '/' and a backslash are not.
TEST_F(TemplateRun, ABlankInsideTheUserNumberIsPartOfTheFileName) {
    prepare("HI\r\n", "5 7");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.output, bannerBytes);
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/5 7.BBS"), "HI\r\n");
}

// The old notice is replaced although the template is missing, so the notice does not depend on
// the template. The absence of 57.BBS shows that no empty display file is left behind.
TEST_F(TemplateRun, MissingTemplateKeepsTheNoticeAndCreatesNoDisplayFile) {
    prepare("");
    std::remove(tree.path("BBS/WELCOME.TXT").c_str());
    tree.writeFile("BBS/DISPLAY/1.BBS", "an older notice\r\n");
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, "WELCOME.TXT");
    EXPECT_EQ(displayDirectory(), std::vector<std::string>{"1.BBS"});
}

struct RefusedCase {
    std::string name;
    std::string templateName;
    std::string userNumber;
};

class RefusedOpen : public TemplateRun, public ::testing::WithParamInterface<RefusedCase> {};

// Whichever open is refused, the exit speaks of the template, the notice is
// complete and the display directory holds nothing but the notice file.
TEST_P(RefusedOpen, TakesTheTemplateTrapAndWritesNoDisplayFile) {
    const RefusedCase& c = GetParam();
    prepare("A\r\n", c.userNumber, c.templateName);
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, c.templateName, c.userNumber);
    EXPECT_EQ(displayDirectory(), std::vector<std::string>{"1.BBS"});
    EXPECT_EQ(tree.readFile("BBS/WELCOME.TXT"), "A\r\n");
}

// The first three cases are refused for the template's name, the others for the user number that
// would form the display file's name. User number 1 would give 1.BBS, the notice file itself, and
// "123456789" is one character longer than the eight of a DOS file name.
INSTANTIATE_TEST_SUITE_P(
    Opens, RefusedOpen,
    ::testing::Values(RefusedCase{"TemplateDirectoryMissing", "NODIR\\WELCOME.TXT", "57"},
                      RefusedCase{"TemplateNameNotAFileName", "WEL+COME.TXT", "57"},
                      RefusedCase{"TemplateNamesTheNoticeFile", "DISPLAY\\1.BBS", "57"},
                      RefusedCase{"UserNumberOne", "WELCOME.TXT", "1"},
                      RefusedCase{"UserNumberWithABackslash", "WELCOME.TXT", "..\\57"},
                      RefusedCase{"UserNumberWithASlash", "WELCOME.TXT", "5/7"},
                      RefusedCase{"UserNumberOfNineDigits", "WELCOME.TXT", "123456789"},
                      RefusedCase{"EmptyUserNumber", "WELCOME.TXT", ""},
                      RefusedCase{"UserNumberWithABadCharacter", "WELCOME.TXT", "5+7"}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Template and display file are the same file here, so opening it for writing would empty the
// template before it was read. WELCOME.TXT plays no part.
TEST_F(TemplateRun, AUserNumberThatNamesTheTemplateLeavesTheTemplateAlone) {
    prepare("", "57", "DISPLAY\\57.BBS");
    tree.writeFile("BBS/DISPLAY/57.BBS", "the template\r\n");
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, "DISPLAY\\57.BBS");
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/57.BBS"), "the template\r\n");
}

TEST_F(TemplateRun, AReadOnlyDisplayFileIsLeftAsItWas) {
    prepare("NEW\r\n");
    tree.writeFile("BBS/DISPLAY/57.BBS", "older\r\n");
    chmod(tree.path("BBS/DISPLAY/57.BBS").c_str(), 0444);
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, "WELCOME.TXT");
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/57.BBS"), "older\r\n");
}

// The failure comes in the middle of the copy, so unlike the refused opens it leaves a display
// file. That file holds the two lines before the long one, no part of the 40,000 characters, and
// not the C after them.
TEST_F(TemplateRun, ALineTooLongForATextKeepsTheLinesBeforeIt) {
    prepare("A\r\nB\r\n" + std::string(40000, 'x') + "\r\nC\r\n");
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, "WELCOME.TXT");
    EXPECT_EQ(tree.readFile("BBS/DISPLAY/57.BBS"), "A\r\nB\r\n");
}

// The third line of the configuration is empty, and the trap lines are expected with nothing in
// the name's place.
TEST_F(TemplateRun, AnEmptyTemplateNameLeavesTwoBlanksInTheMessages) {
    prepare("A\r\n", "57", "");
    ProgramRun run = runProgram(tree.root());
    expectTemplateTrap(run, "");
    EXPECT_EQ(displayDirectory(), std::vector<std::string>{"1.BBS"});
}

}  // namespace
}  // namespace greldock::testing
