// The dry run against the real run on trees whose answer depends on who runs
// it and on what kind of file stands where the run expects a regular one:
// permissions for an unprivileged user, devices, FIFOs, a read-only mount.
// For each: the same ending, step, failure number and written files, the tree
// left exactly as it was, and a dry run that ends and never waits.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "side_by_side.h"

namespace greldock::testing {
namespace {

using ::testing::HasSubstr;

struct TruthCase {
    std::string name;
    std::function<void(const TempTree&)> setUp;
    std::string reportLine;  // a line the dry run's report must hold
};

void PrintTo(const TruthCase& c, std::ostream* out) {
    *out << c.name;
}

void setMode(const TempTree& tree, const std::string& relative, mode_t mode) {
    ASSERT_EQ(chmod(tree.path(relative).c_str(), mode), 0) << relative;
}

// A healthy tree whose every directory and file the user nobody may use as
// the BBS's user would: directories 0777, files 0666.
void openTree(const TempTree& tree) {
    writeHealthyTree(tree);
    for (const char* directory : {"tribbs", "BBS", "BBS/DISPLAY"}) setMode(tree, directory, 0777);
    for (const char* file :
         {"tribbs/greldock.cfg", "BBS/TRIBBS.SYS", "BBS/WELCOME.TXT", "BBS/DISPLAY/1.BBS"})
        setMode(tree, file, 0666);
}

std::function<void(const TempTree&)> withMode(std::string relative, mode_t mode,
                                              bool removeNotice = false) {
    return [=](const TempTree& tree) {
        openTree(tree);
        if (removeNotice)
            std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
        setMode(tree, relative, mode);
    };
}

std::vector<TruthCase> permissionCases() {
    return {
        {"OpenTree", openTree, "normal end"},
        {"DisplayDirectoryNotWritable", withMode("BBS/DISPLAY", 0555, true),
         "failure 75 \"Path/File access error\""},
        {"DisplayDirectoryNotSearchable", withMode("BBS/DISPLAY", 0666), "failure 75"},
        // Names are found by listing the directory when they are not spelled as DOS names.
        {"DisplayDirectoryNotReadable", withMode("BBS/DISPLAY", 0333, true), "failure 75"},
        {"NoticeNotWritableForThisUser", withMode("BBS/DISPLAY/1.BBS", 0644), "failure 75"},
        {"NoticeReadOnlyForEveryone", withMode("BBS/DISPLAY/1.BBS", 0444), "failure 75"},
        {"DisplayFileCreatedButNoticeDirectoryFineNoNotice", withMode("BBS", 0755, true),
         "normal end"},
        {"BbsDirectoryNotSearchable", withMode("BBS", 0700), "failure 75"},
        {"DropFileNotReadable", withMode("BBS/TRIBBS.SYS", 0600), "failure 75"},
        {"TemplateNotReadable", withMode("BBS/WELCOME.TXT", 0000), "at step 12"},
        {"ConfigurationDirectoryNotListable", withMode("tribbs", 0711), "at step 3"},
        {"ConfigurationNotReadable", withMode("tribbs/greldock.cfg", 0640), "at step 3"},
        {"StickyDisplayDirectory",
         [](const TempTree& tree) {
             openTree(tree);
             setMode(tree, "BBS/DISPLAY", 01777);
         },
         "normal end"},
    };
}

// Each file the run opens, by its path in the healthy tree.
const std::vector<std::pair<std::string, std::string>>& openedFiles() {
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"Config", "tribbs/greldock.cfg"},     {"DropFile", "BBS/TRIBBS.SYS"},
        {"Notice", "BBS/DISPLAY/1.BBS"},       {"Template", "BBS/WELCOME.TXT"},
        {"DisplayFile", "BBS/DISPLAY/57.BBS"},
    };
    return files;
}

std::vector<TruthCase> specialFileCases() {
    std::vector<TruthCase> cases;
    for (const auto& [name, path] : openedFiles()) {
        // A lambda captures a copy: clang 14 cannot capture a structured binding.
        const std::string relative = path;
        for (const char* device : {"/dev/zero", "/dev/full", "/dev/null"}) {
            std::string deviceName = std::string(device).substr(5);
            deviceName[0] = static_cast<char>(std::toupper(deviceName[0]));
            cases.push_back({name + "IsALinkToDev" + deviceName,
                             [relative, device](const TempTree& tree) {
                                 openTree(tree);
                                 std::filesystem::remove(tree.path(relative));
                                 std::filesystem::create_symlink(device, tree.path(relative));
                             },
                             "(a link to a character device)"});
        }
        for (mode_t mode : {mode_t{0666}, mode_t{0600}}) {
            cases.push_back({name + (mode == 0666 ? "IsAFifo" : "IsAFifoOfAnotherUser"),
                             [relative, mode](const TempTree& tree) {
                                 openTree(tree);
                                 std::filesystem::remove(tree.path(relative));
                                 ASSERT_EQ(mkfifo(tree.path(relative).c_str(), mode), 0);
                                 ASSERT_EQ(chmod(tree.path(relative).c_str(), mode), 0);
                             },
                             "(a FIFO (named pipe))"});
        }
    }
    for (const auto& [name, path] : openedFiles()) {
        const std::string relative = path;
        cases.push_back(
            {name + "IsALinkThatLeadsNowhere",
             [relative](const TempTree& tree) {
                 openTree(tree);
                 std::filesystem::remove(tree.path(relative));
                 std::filesystem::create_symlink(tree.path("BBS/NOWHERE"), tree.path(relative));
             },
             // The configuration's link is spelled in lower case, so the
             // run looks for it under its DOS name and finds nothing.
             name == "Config"                            ? ""
             : name == "Notice" || name == "DisplayFile" ? "creates no file through"
                                                         : "is a link that leads nowhere"});
    }
    // The link leads nowhere until the run makes the notice it names.
    cases.push_back({"DisplayFileIsALinkToTheNoticeTheRunCreates",
                     [](const TempTree& tree) {
                         openTree(tree);
                         std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
                         std::filesystem::create_symlink("1.BBS", tree.path("BBS/DISPLAY/57.BBS"));
                     },
                     "failure 55 \"File already open\""});
    // The same through a second link, which leads nowhere until then as well.
    cases.push_back({"DisplayFileIsAChainOfLinksToTheNoticeTheRunCreates",
                     [](const TempTree& tree) {
                         openTree(tree);
                         std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
                         std::filesystem::create_symlink("1.BBS", tree.path("BBS/DISPLAY/LINK"));
                         std::filesystem::create_symlink("LINK", tree.path("BBS/DISPLAY/57.BBS"));
                     },
                     "failure 55 \"File already open\""});
    return cases;
}

void expectSameRun(const SideBySide& run, const TruthCase& c) {
    if (run.skipped)
        GTEST_SKIP() << run.skipReason;
    EXPECT_TRUE(run.dryRunEnded) << "the dry run did not end within 20 seconds, or crashed";
    EXPECT_TRUE(run.treeUnchanged) << "the dry run changed the tree";
    EXPECT_EQ(run.dry.waited, run.real.waited) << run.dry.report;
    EXPECT_EQ(run.dry.ending, run.real.ending) << run.dry.report;
    EXPECT_EQ(run.dry.step, run.real.step) << run.dry.report;
    EXPECT_EQ(run.dry.failure, run.real.failure) << run.dry.report;
    if (!run.real.waited) {
        EXPECT_EQ(run.dry.files, run.real.files) << run.dry.report;
    }
    if (!c.reportLine.empty()) {
        EXPECT_THAT(run.dry.report, HasSubstr(c.reportLine));
    }
}

class ForAnUnprivilegedUser : public ::testing::TestWithParam<TruthCase> {};

TEST_P(ForAnUnprivilegedUser, TheDryRunPredictsTheRealRun) {
    expectSameRun(runSideBySide(GetParam().setUp), GetParam());
}

INSTANTIATE_TEST_SUITE_P(DryRunTruth, ForAnUnprivilegedUser, ::testing::ValuesIn(permissionCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

class WithASpecialFile : public ::testing::TestWithParam<TruthCase> {};

TEST_P(WithASpecialFile, TheDryRunPredictsTheRealRunAndNeverWaits) {
    SideBySide run = runSideBySide(GetParam().setUp);
    expectSameRun(run, GetParam());
    if (!run.skipped && run.dry.waited) {
        EXPECT_EQ(run.dry.checkStatus, stoppedStatus);
    }
}

INSTANTIATE_TEST_SUITE_P(DryRunTruth, WithASpecialFile, ::testing::ValuesIn(specialFileCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

bool setImmutable(const std::string& path, bool immutable) {
    int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
}

// An immutable display directory refuses a new file to everyone, root included.
TEST(DryRunTruth, AnImmutableDirectoryIsPredicted) {
    bool made = true;
    SideBySide run = runSideBySide(
        [&](const TempTree& tree) {
            openTree(tree);
            std::filesystem::remove(tree.path("BBS/DISPLAY/1.BBS"));
            made = made && setImmutable(tree.path("BBS/DISPLAY"), true);
        },
        [](const TempTree& tree) { setImmutable(tree.path("BBS/DISPLAY"), false); });
    if (!made)
        GTEST_SKIP() << "this file system keeps no immutable flag, or the test may not set it";
    if (run.skipped)
        GTEST_SKIP() << run.skipReason;
    expectSameRun(run, {"Immutable", {}, "failure 75 \"Path/File access error\""});
    EXPECT_THAT(run.dry.report, HasSubstr("refuses a new file"));
}

// Whether a mount of this namespace passes new mounts on to another; true when
// that cannot be told.
bool anyMountShared() {
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts)
        return true;
    std::string line;
    while (std::getline(mounts, line)) {
        if (line.find(" shared:") != std::string::npos)
            return true;
    }
    return false;
}

// A read-only bind mount over the display directory, made in a mount
// namespace of a child of its own, where this host lets a test make one.
TEST(DryRunTruth, AReadOnlyMountIsPredicted) {
    TempTree tree;
    TempTree twin;
    for (const TempTree* each : {&tree, &twin}) {
        chmod(each->root().c_str(), 0755);
        openTree(*each);
        std::filesystem::remove(each->path("BBS/DISPLAY/1.BBS"));
    }
    std::string text;
    auto mountReadOnly = [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0)
            return "skip unshare refused";
        // In a chroot "/" is not a mount point and cannot be made private; the
        // mounts below then stay in this namespace only if no mount is shared.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 && anyMountShared())
            return "skip the mounts are shared, and / cannot be made private";
        for (const TempTree* each : {&tree, &twin}) {
            std::string display = each->path("BBS/DISPLAY");
            if (mount(display.c_str(), display.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                mount(nullptr, display.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                      nullptr) != 0)
                return "skip read-only bind mount refused";
        }
        return "";
    };
    ChildOutcome outcome = inChild(
        [&]() -> std::string {
            RunSummary dry = dryRunSummary(tree.root());
            RunSummary real = realRunSummary(twin.root());
            return "dry\n" + encode(dry) + "real\n" + encode(real);
        },
        10, text, mountReadOnly);
    if (outcome == ChildOutcome::CouldNotDropPrivileges)
        GTEST_SKIP() << cannotRunUnprivileged;
    ASSERT_EQ(outcome, ChildOutcome::Ended);
    if (text.starts_with("skip"))
        GTEST_SKIP() << text.substr(5) << " here";
    std::size_t split = text.find("real\n");
    ASSERT_NE(split, std::string::npos);
    RunSummary dry = decode(text.substr(4, split - 4));
    RunSummary real = decode(text.substr(split + 5));
    EXPECT_EQ(dry.ending, real.ending) << dry.report;
    EXPECT_EQ(dry.step, real.step);
    EXPECT_EQ(dry.failure, real.failure);
    EXPECT_THAT(dry.report, HasSubstr("failure 70 \"Permission denied\""));
    EXPECT_THAT(dry.report, HasSubstr("mounted read-only"));
}

}  // namespace
}  // namespace greldock::testing
