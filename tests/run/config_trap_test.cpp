/*
 * Runs the program on trees that lack its configuration file and checks that it shows the trap
 * lines, ends with status 0 and adds nothing to the tree.
 */
#include <gtest/gtest.h>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

TEST(ConfigTrap, MissingConfigurationShowsTheTrapLinesAndCreatesNothing) {
    TempTree tree;
    tree.makeDirectory("tribbs");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + configTrapLines);
    EXPECT_EQ(tree.listAll(), std::vector<std::string>{"tribbs"});
}

TEST(ConfigTrap, MissingTribbsDirectoryShowsTheTrapLines) {
    TempTree tree;
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + configTrapLines);
    // An empty listing shows that the run does not make the missing directory either.
    EXPECT_TRUE(tree.listAll().empty());
}

}  // namespace
}  // namespace greldock::testing
