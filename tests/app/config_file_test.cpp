/*
 * Runs the program against a temporary tree with different greldock.cfg contents and checks how
 * far each run gets. The fixture supplies a complete drop file and an old notice; runWith adds the
 * configuration and starts the program. The notice file is the witness: a run stopped at the
 * configuration leaves its old text, while one that reaches the level test empties it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

const std::string banner =
    "GRELDOCK.EXE v1.03 by the GRELDOCK Linux authors\r\n"
    "      Free software; copy it to every sysop\r\n";
const std::string configTrapLines =
    "\r\n\r\nGRELDOCK.CFG not found.\r\nConfiguration file must be named GRELDOCK.CFG\r\n";
const std::string noUserLines = "\r\n\r\nNo users to process on this call.\r\n";

// A BBS tree whose caller is at level 20, with a notice file from an earlier run.
class ConfigFileRun : public ::testing::Test {
  protected:
    TempTree tree;

    void SetUp() override {
        std::string drop;
        // The fourth line is the caller's level, 20. It differs from the levels the valid
        // configurations give (10, and 0 for a word), so those runs end at the no-user exit.
        for (const char* line : {"57",
                                 "SAMPLE CALLER",
                                 "XXXXXXXX",
                                 "20",
                                 "N",
                                 "Y",
                                 "45",
                                 "555-555-0100",
                                 "SPRINGFIELD",
                                 "IL",
                                 "01/02/70",
                                 "1",
                                 "2",
                                 "14400",
                                 "19200",
                                 "Y",
                                 "Y",
                                 "N",
                                 "N",
                                 "NIGHT OWL",
                                 "N"}) {
            drop += std::string(line) + "\r\n";
        }
        tree.writeFile("BBS/TRIBBS.SYS", drop);
        tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    }

    ProgramRun runWith(const std::string& configuration) {
        tree.writeFile("tribbs/greldock.cfg", configuration);
        return runProgram(tree.root());
    }
};

TEST_F(ConfigFileRun, ShortOrMalformedConfigurationTakesTheConfigTrapAndTouchesNothing) {
    // The first four entries run out of fields before the third. The last two have all three but a
    // bad level: 40000 lies above the 16-bit limit of 32767, and 10.5% puts a % suffix on a value
    // with a fraction.
    const std::vector<std::string> configurations = {
        "",
        "C:\\BBS\r\n",
        "C:\\BBS\r\n10\r\n",
        "C:\\BBS,10",
        "C:\\BBS\r\n40000\r\nWELCOME.TXT\r\n",
        "C:\\BBS\r\n10.5%\r\nWELCOME.TXT\r\n",
    };
    for (const std::string& configuration : configurations) {
        SCOPED_TRACE("configuration [" + configuration + "]");
        ProgramRun run = runWith(configuration);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, banner + configTrapLines);
        EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "an old notice\r\n");
    }
}

TEST_F(ConfigFileRun, EveryFormOfAValidConfigurationReachesTheLevelTest) {
    // Fields may be parted by commas or line ends, the last one needs no line end, and the path
    // may be in lower case or quoted with blanks behind it.
    const std::vector<std::string> configurations = {
        "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n", "C:\\BBS,10,WELCOME.TXT\r\n",
        "c:\\bbs,10\r\nWELCOME.TXT",
        "\"C:\\BBS\"  \r\nTEN\r\nWELCOME.TXT\r\n",  // a word for the level is level 0
    };
    for (const std::string& configuration : configurations) {
        SCOPED_TRACE("configuration [" + configuration + "]");
        // The run before this one emptied the notice, so its text is put back; otherwise the last
        // check would pass even for a run that never touched it.
        tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
        ProgramRun run = runWith(configuration);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, banner + noUserLines);
        EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
    }
}

}  // namespace
}  // namespace greldock::testing
