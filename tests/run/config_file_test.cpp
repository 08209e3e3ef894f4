/*
 * Runs the whole program on a temporary tree with different configuration files and tells from the
 * screen and the notice file how far each run came. A short or malformed file must end in the
 * configuration trap with the old notice intact. A valid one must get as far as the caller's
 * level, which does not match, and leave the notice empty. The exit status is 0 either way, so it
 * cannot tell the two apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// A BBS tree whose caller is at level 20, with a notice file from an earlier run.
class ConfigFileRun : public ::testing::Test {
  protected:
    TempTree tree;

    void SetUp() override {
        // Level 20 differs from the 10 and the 0 that the valid configurations give, so each of
        // them takes the no-user exit.
        tree.writeFile("BBS/TRIBBS.SYS", sampleDropFile({.level = "20"}));
        tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
    }

    ProgramRun runWith(const std::string& configuration) {
        tree.writeFile("tribbs/greldock.cfg", configuration);
        return runProgram(tree.root());
    }
};

TEST_F(ConfigFileRun, ShortOrMalformedConfigurationTakesTheConfigTrapAndTouchesNothing) {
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
        EXPECT_EQ(run.output, bannerBytes + configTrapLines);
        EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "an old notice\r\n");
    }
}

TEST_F(ConfigFileRun, EveryFormOfAValidConfigurationReachesTheLevelTest) {
    const std::vector<std::string> configurations = {
        "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n", "C:\\BBS,10,WELCOME.TXT\r\n",
        "c:\\bbs,10\r\nWELCOME.TXT",
        "\"C:\\BBS\"  \r\nTEN\r\nWELCOME.TXT\r\n",  // a word for the level is level 0
    };
    for (const std::string& configuration : configurations) {
        SCOPED_TRACE("configuration [" + configuration + "]");
        // The run before has emptied the notice. Without the old text put back, the check for an
        // empty file would pass even if this run never touched it.
        tree.writeFile("BBS/display/1.bbs", "an old notice\r\n");
        ProgramRun run = runWith(configuration);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, bannerBytes + noUserLines);
        EXPECT_EQ(tree.readFile("BBS/display/1.bbs"), "");
    }
}

}  // namespace
}  // namespace greldock::testing
