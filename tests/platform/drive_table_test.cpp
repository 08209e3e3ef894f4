#include "platform/drive_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dos_name.h"
#include "platform/host_locator.h"
#include "real_host.h"
#include "support/faulty_files.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

// A host that has only an environment and a working directory.
class EnvironmentOnly final : public HostFiles {
  public:
    std::vector<std::pair<std::string, std::string>> variables;  // in the environment's order
    std::string workingDirectory_ = "/";

    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        found.clear();
        for (const auto& variable : variables) {
            if (variable.first.starts_with(prefix))
                found.push_back(variable);
        }
        return HostResult::success();
    }
    std::optional<std::string> workingDirectory() override { return workingDirectory_; }
    HostResult inspect(const std::string&, HostEntry&) override { return HostResult::failure(EIO); }
    HostResult describe(int, HostEntry&) override { return HostResult::failure(EIO); }
    HostResult listDirectory(const std::string&, std::vector<std::string>&) override {
        return HostResult::failure(EIO);
    }
    HostResult openForReading(const std::string&) override { return HostResult::failure(EIO); }
    HostResult openForWriting(const std::string&) override { return HostResult::failure(EIO); }
    HostResult create(const std::string&) override { return HostResult::failure(EIO); }
    HostResult read(int, void*, std::size_t) override { return HostResult::failure(EIO); }
    HostResult write(int, const void*, std::size_t) override { return HostResult::failure(EIO); }
    HostResult truncate(int) override { return HostResult::failure(EIO); }
    HostResult close(int) override { return HostResult::failure(EIO); }
};

TEST(DriveTable, MapsDrivesFromTheEnvironmentWithCAsTheRootByDefault) {
    if (testing::hostIsWindows)
        GTEST_SKIP() << "maps POSIX host paths; win32_files_test.cpp maps Windows ones";
    EnvironmentOnly host;
    host.variables = {{"GRELDOCK_DRIVE_D", "/srv/bbs/"},
                      {"GRELDOCK_DRIVE_E", "relative/dir"},
                      {"GRELDOCK_DRIVE_F", ""},
                      // Only the first variable of a name counts, as for getenv.
                      {"GRELDOCK_DRIVE_G", "relative"},
                      {"GRELDOCK_DRIVE_G", "/srv/second"},
                      {"GRELDOCK_DRIVE_HH", "/srv/two-letters"},
                      {"GRELDOCK_DRIVE_i", "/srv/lower-case"}};
    host.workingDirectory_ = "/srv/bbs/node1";
    DriveTable table = DriveTable::fromHost(host);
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

}  // namespace
}  // namespace greldock
