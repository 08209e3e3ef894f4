/*
 * Runs the program without a configuration file, once beside an empty tribbs directory and once in
 * an empty tree, and expects the same trap lines and exit status 0.
 */
#include <gtest/gtest.h>

#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

const std::string banner =
    "GRELDOCK.EXE v1.03 by the GRELDOCK Linux authors\r\n"
    "      Free software; copy it to every sysop\r\n";
const std::string configTrapLines =
    "\r\n\r\nGRELDOCK.CFG not found.\r\nConfiguration file must be named GRELDOCK.CFG\r\n";

TEST(ConfigTrap, MissingConfigurationShowsTheTrapLinesAndCreatesNothing) {
    TempTree tree;
    tree.makeDirectory("tribbs");
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + configTrapLines);
    // An exact listing also catches an empty file left behind, which the output would not show.
    EXPECT_EQ(tree.listAll(), std::vector<std::string>{"tribbs"});
}

TEST(ConfigTrap, MissingTribbsDirectoryShowsTheTrapLines) {
    TempTree tree;
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, banner + configTrapLines);
    EXPECT_TRUE(tree.listAll().empty());
}

}  // namespace
}  // namespace greldock::testing
