#include "platform/drive_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_name.h"
#include "platform/host_locator.h"
#include "real_host.h"
#include "support/fake_environment.h"
#include "support/faulty_files.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

TEST(DriveTable, MapsDrivesFromTheEnvironmentWithCAsTheRootByDefault) {
    if (testing::hostIsWindows)
        GTEST_SKIP() << "maps POSIX host paths; win32_files_test.cpp maps Windows ones";
    // The table asks the environment for its variables and the working
    // directory: no call reaches the files.
    testing::RealFiles real;
    FaultyFiles beneath(real);
    testing::FakeEnvironment environment(
        {{"GRELDOCK_DRIVE_D", "/srv/bbs/"},
         {"GRELDOCK_DRIVE_E", "relative/dir"},
         {"GRELDOCK_DRIVE_F", ""},
         // Only the first variable of a name counts, as for getenv.
         {"GRELDOCK_DRIVE_G", "relative"},
         {"GRELDOCK_DRIVE_G", "/srv/second"},
         {"GRELDOCK_DRIVE_HH", "/srv/two-letters"},
         {"GRELDOCK_DRIVE_i", "/srv/lower-case"}},
        "/srv/bbs/node1");
    DriveTable table = DriveTable::fromHost(environment, beneath);
    EXPECT_TRUE(table.exists('C'));
    EXPECT_EQ(table.hostRoot('C'), "/");
    EXPECT_EQ(table.hostRoot('D'), "/srv/bbs");
    EXPECT_FALSE(table.exists('E'));  // only an absolute directory can be a drive
    EXPECT_FALSE(table.exists('F'));
    EXPECT_FALSE(table.exists('G'));
    EXPECT_FALSE(table.exists('H'));
    EXPECT_FALSE(table.exists('I'));
    EXPECT_FALSE(table.exists('A'));
    EXPECT_EQ(table.currentDrive(), 'D');
    EXPECT_EQ(table.currentDirectory(), std::vector<std::string>{"NODE1"});
    for (int kind = 0; kind <= static_cast<int>(HostCall::CommitReplacement); ++kind)
        EXPECT_EQ(beneath.callCount(static_cast<HostCall>(kind)), 0) << "call kind " << kind;
}

TEST(DosName, ShapesAndRecognisesNames) {
    EXPECT_EQ(shapeDosName("welcome.txt"), "WELCOME.TXT");
    EXPECT_EQ(shapeDosName("abcdefghij"), "ABCDEFGH.IJ");
    EXPECT_FALSE(shapeDosName("abcdefghij.txt"));
    EXPECT_TRUE(isDosName("Node1"));
    EXPECT_TRUE(isDosName("a-b_c.t~t"));
    EXPECT_FALSE(isDosName("greldock-test-abc123"));
    EXPECT_FALSE(isDosName("name.text"));
    EXPECT_FALSE(isDosName(".hidden"));
    EXPECT_FALSE(isDosName("a b+c"));
}

TEST(HostLocator, AnExactSpellingCostsNoDirectoryScan) {
    testing::TempTree tree;
    tree.writeFile("BBS/DISPLAY/1.BBS", "");
    tree.writeFile("bbs2/display/1.bbs", "");
    testing::RealFiles real;
    FaultyFiles files(real);
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());

    HostLocation exact = locateHostPath(files, drives, "C:\\BBS\\DISPLAY\\1.BBS");
    EXPECT_EQ(exact.status, HostLocation::Status::Found);
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 0);
    EXPECT_EQ(files.callCount(HostCall::Inspect), 3);

    HostLocation lower = locateHostPath(files, drives, "C:\\BBS2\\DISPLAY\\1.BBS");
    EXPECT_EQ(lower.status, HostLocation::Status::Found);
    EXPECT_EQ(lower.hostPath, tree.path("bbs2/display/1.bbs"));

    HostLocation missing = locateHostPath(files, drives, "C:\\BBS\\DISPLAY\\57.BBS");
    EXPECT_EQ(missing.status, HostLocation::Status::LastNameMissing);
    EXPECT_EQ(missing.hostPath, tree.path("BBS/DISPLAY/57.BBS"));
}

// A board keeps a display file per user: finding a new caller's, which is not
// there yet, must not read a directory that grows with the board.
TEST(HostLocator, ADisplayFileIsLookedForWithoutReadingItsDirectory) {
    testing::TempTree tree;
    for (int user = 100; user < 1100; ++user)
        tree.writeFile("BBS/DISPLAY/" + std::to_string(user) + ".BBS", "");
    tree.writeFile("BBS/DISPLAY/1.bbs", "");
    testing::RealFiles real;
    FaultyFiles files(real);
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    HostLocator locator(files, drives);

    HostLocation missing = locator.locate("C:\\BBS\\DISPLAY\\57.BBS", {}, false);
    EXPECT_EQ(missing.status, HostLocation::Status::LastNameMissing);
    EXPECT_EQ(missing.hostPath, tree.path("BBS/DISPLAY/57.BBS"));
    HostLocation lower = locator.locate("C:\\BBS\\DISPLAY\\1.BBS", {}, false);
    EXPECT_EQ(lower.status, HostLocation::Status::Found);
    EXPECT_EQ(lower.hostPath, tree.path("BBS/DISPLAY/1.bbs"));
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 0);
    // The eight spellings of each name (1.bbs is the last in byte order), and
    // one look at whether the directory may be read.
    EXPECT_EQ(files.callCount(HostCall::FindEntry), 8 + 8);
    EXPECT_EQ(files.callCount(HostCall::CheckListable), 1);
}

// Every spelling of a name is asked for in byte order, so the one found is the
// one a read of the directory matches: the exact spelling, else the first
// other in byte order, whatever it is (a link that leads nowhere counts).
TEST(HostLocator, AskingEachSpellingFindsWhatTheDirectorysNamesWouldMatch) {
    if (testing::hostIsWindows)
        GTEST_SKIP() << "needs a file system that tells case apart";
    const std::vector<std::string> spellings = {"57.BBS", "57.BBs", "57.BbS", "57.Bbs",
                                                "57.bBS", "57.bBs", "57.bbS", "57.bbs"};
    testing::TempTree tree;
    testing::RealFiles real;
    FaultyFiles files(real);
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    for (unsigned set = 1; set < 256; ++set) {
        std::string directory = "D" + std::to_string(set);
        std::vector<std::string> present;
        for (unsigned i = 0; i < 8; ++i) {
            if ((set >> i) & 1U) {
                tree.writeFile(directory + "/" + spellings[i], "");
                present.push_back(spellings[i]);
            }
        }
        HostLocation found = locateHostPath(files, drives, "C:\\" + directory + "\\57.BBS");
        ASSERT_EQ(found.status, HostLocation::Status::Found) << set;
        EXPECT_EQ(found.hostPath,
                  tree.path(directory + "/" + *std::min_element(present.begin(), present.end())))
            << set;
    }
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 0);

    // The first match leads nowhere: the file is missing, as when the match is
    // looked at after a read; a directory so matched is not there.
    tree.writeFile("LINKS/57.bbs", "");
    std::filesystem::create_symlink(tree.path("NOWHERE"), tree.path("LINKS/57.bBS"));
    HostLocation file = locateHostPath(files, drives, "C:\\LINKS\\57.BBS");
    EXPECT_EQ(file.status, HostLocation::Status::LastNameMissing);
    EXPECT_EQ(file.hostPath, tree.path("LINKS/57.BBS"));
    tree.writeFile("LINKS/bbs/X", "");
    std::filesystem::create_symlink(tree.path("NOWHERE"), tree.path("LINKS/bBs"));
    HostLocation below = locateHostPath(files, drives, "C:\\LINKS\\BBS\\X");
    EXPECT_EQ(below.status, HostLocation::Status::Refused);
    EXPECT_EQ(below.error, ENOENT);
    EXPECT_TRUE(below.errorInDirectory);
}

}  // namespace
}  // namespace greldock
