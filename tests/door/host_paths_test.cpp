// The built greldock-door on a board whose host paths hold characters that
// code page 437 lacks, on every host: the drive variable, the working
// directory and each path of the command line reach their files as spelled.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door_helpers.h"
#include "platform/host_path.h"
#include "support/door_board.h"
#include "support/door_forms.h"
#include "support/door_program.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// A host path as the tests spell it (UTF-8), for the standard library, which
// would read a narrow one in Windows's ANSI code page.
std::filesystem::path unicodePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string readUnicodeFile(const std::string& utf8) {
    std::ifstream in(unicodePath(utf8), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A board below a folder whose name code page 437 cannot spell (a user's
// folder on Windows), a drop file in another, and a screen log in a third:
// every host path of the command line, the working directory and the drive
// variable reach their files as they are spelled.
TEST(DoorProgram, HostPathsOutsideCodePage437ReachTheirFiles) {
    TempTree tree;
    writeBoard(tree, 20);
    tree.writeFile("node1/door32.sys", crlf(door32Lines));
    const std::string separator(1, hostSeparator);
    const std::string board = tree.root() + separator + "Micha\xc5\x82";      // Michał
    const std::string node = board + separator + "NODE\xc5\x81";              // NODEŁ
    const std::string logs = board + separator + "\xe6\x97\xa5\xe8\xaa\x8c";  // 日誌
    std::filesystem::create_directory(unicodePath(board));
    std::filesystem::create_directory(unicodePath(logs));
    std::filesystem::rename(tree.path("tribbs"), unicodePath(board + separator + "tribbs"));
    std::filesystem::rename(tree.path("BBS"), unicodePath(board + separator + "BBS"));
    std::filesystem::rename(tree.path("node1"), unicodePath(node));
    const std::string dropFile = node + separator + "door32.sys";
    const std::string log = logs + separator + "screen.log";

    DoorProgramRun run = runDoorProgram(board, {"--screen", log, dropFile});

    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    const std::string display = board + separator + "BBS" + separator + "DISPLAY" + separator;
    // The notice of the caller (its bytes are the other tests' business).
    EXPECT_NE(readUnicodeFile(display + "1.BBS").find("Ann O'Neil, Jr."), std::string::npos);
    EXPECT_EQ(readUnicodeFile(display + "1234.BBS"), welcomeTemplate);
    EXPECT_EQ(readUnicodeFile(board + separator + "BBS" + separator + "TRIBBS.SYS"),
              crlf(door32Expected));
    // The log names the drop file as it was given.
    EXPECT_NE(readUnicodeFile(log).find(dropFile + ", user 1234"), std::string::npos)
        << readUnicodeFile(log);
}

}  // namespace
}  // namespace greldock::testing
