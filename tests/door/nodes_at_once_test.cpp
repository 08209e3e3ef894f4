// BBS nodes that run at the same moment on one board: sixteen at once, round
// after round, each round a different caller on every node with names of
// different lengths. After every round the notice file holds exactly one
// caller's notice, whole, and every caller has the display file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door_helpers.h"
#include "real_host.h"
#include "support/door_board.h"
#include "support/door_program.h"
#include "support/sample_bbs.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

constexpr int nodeCount = 16;
constexpr int roundCount = 200;

// A caller per node and round: a record number of its own, and a name whose
// length changes from node to node and round to round.
SampleCaller callerOf(int node, int round) {
    SampleCaller caller;
    caller.userNumber = std::to_string(2 + round * nodeCount + node);
    caller.userName = std::string(static_cast<std::size_t>(3 + (node * 7 + round * 3) % 41),
                                  static_cast<char>('A' + node));
    caller.alias = "NODE " + std::to_string(node + 1);
    return caller;
}

// Runs every node at once and waits for all; gives their statuses.
std::vector<int> runAllNodes(const std::vector<std::string>& drives,
                             const std::vector<std::vector<std::string>>& arguments,
                             const std::string& binary) {
    std::vector<pid_t> children;
    for (std::size_t node = 0; node < nodeCount; ++node)
        children.push_back(startQuietProgram(drives[node], arguments[node], binary));
    std::vector<int> statuses;
    for (pid_t child : children) statuses.push_back(waitForProgram(child));
    return statuses;
}

// Which caller's notice the file holds, or -1 when it is none of them whole.
int noticeOwner(const std::string& notice, const std::vector<SampleCaller>& callers) {
    for (std::size_t i = 0; i < callers.size(); ++i)
        if (notice == sampleNoticeBlock(callers[i]))
            return static_cast<int>(i);
    return -1;
}

// Runs the rounds: each round gives every node a caller of its own through
// writeDropFile, starts all nodes at once, and checks the display directory
// they share. Gives the number of rounds whose notice file is not exactly one
// caller's notice.
int tornRounds(const std::function<void(int node, const SampleCaller&)>& writeDropFile,
               const std::function<std::vector<int>()>& runNodes, const TempTree& displayTree,
               const std::string& displayDirectory) {
    int torn = 0;
    for (int round = 0; round < roundCount; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<SampleCaller> callers;
        for (int node = 0; node < nodeCount; ++node) {
            callers.push_back(callerOf(node, round));
            writeDropFile(node, callers.back());
        }
        EXPECT_EQ(runNodes(), std::vector<int>(nodeCount, 0));
        if (noticeOwner(displayTree.readFile(displayDirectory + "/1.BBS"), callers) < 0)
            ++torn;
        for (const SampleCaller& caller : callers) {
            std::string display = displayDirectory + "/" + caller.userNumber + ".BBS";
            EXPECT_EQ(displayTree.readFile(display), welcomeTemplate) << display;
            std::filesystem::remove(displayTree.path(display));
        }
        if (::testing::Test::HasFailure())
            break;
    }
    return torn;
}

// greldock-door on one shared tree: each node its own drop file, all one board.
TEST(NodesAtOnce, SixteenDoorNodesOnOneBoard) {
    TempTree tree;
    writeBoard(tree, 10);
    std::vector<std::string> drives(nodeCount, tree.root());
    std::vector<std::vector<std::string>> arguments;
    for (int node = 0; node < nodeCount; ++node)
        arguments.push_back({"node" + std::to_string(node + 1) + "/tribbs.sys"});

    auto writeDropFile = [&](int node, const SampleCaller& caller) {
        // Unix line ends, as the BBS packages on Linux write them.
        tree.writeFile(arguments[static_cast<std::size_t>(node)][0],
                       joinLines(usualLayoutDropLines(caller), "\n"));
    };
    auto runNodes = [&] { return runAllNodes(drives, arguments, GRELDOCK_DOOR_BINARY); };
    EXPECT_EQ(tornRounds(writeDropFile, runNodes, tree, "BBS/DISPLAY"), 0);
}

// Plain greldock on sixteen node trees whose display directories are one
// shared directory. Only the lock an Output channel holds on its file keeps
// the runs from tearing the shared notice file.
TEST(NodesAtOnce, SixteenGreldockNodesSharingADisplayDirectory) {
    if (hostIsWindows)
        GTEST_SKIP() << "the nodes share the directory through symbolic links, which Windows "
                        "gives an unprivileged process none of";
    TempTree shared;
    shared.makeDirectory("DISPLAY");
    std::vector<TempTree> nodes(nodeCount);
    std::vector<std::string> drives;
    for (const TempTree& node : nodes) {
        writeBoard(node, 10);
        std::filesystem::remove(node.path("BBS/DISPLAY"));
        std::filesystem::create_directory_symlink(shared.path("DISPLAY"), node.path("BBS/DISPLAY"));
        drives.push_back(node.root());
    }
    const std::vector<std::vector<std::string>> noArguments(nodeCount);

    auto writeDropFile = [&](int node, const SampleCaller& caller) {
        nodes[static_cast<std::size_t>(node)].writeFile("BBS/TRIBBS.SYS",
                                                        crlfLines(usualLayoutDropLines(caller)));
    };
    auto runNodes = [&] { return runAllNodes(drives, noArguments, GRELDOCK_BINARY); };
    EXPECT_EQ(tornRounds(writeDropFile, runNodes, shared, "DISPLAY"), 0);
}

}  // namespace
}  // namespace greldock::testing
