// Real faults met by the built program: a file system that fills up, files the
// program may not write or cannot read, no descriptor left to open a file, and
// a standard output that takes nothing. Each outcome is the exit of the stage
// under way and exactly the files the rules leave behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_screen.h"
#include "support/sample_bbs.h"
#include "support/sanitized_build.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

const std::string diskFullReportStart =
    "\r\nDisk full in line No line number in module GRELDOCK at address ";

// tmpfs gives out room in pages of the machine's page size.
const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

const std::string oldNotice = "OLD NOTICE FROM AN EARLIER CALL\r\n";
const std::string oldDisplay = "OLD DISPLAY FILE OF CALLER 57\r\n";
const char* const noticePath = "BBS/DISPLAY/1.BBS";
const char* const displayPath = "BBS/DISPLAY/57.BBS";

std::string templateLines(int count, int length) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(static_cast<std::size_t>(length), char('a' + i % 26)) + "\r\n";
    return text;
}

const std::string shortTemplate = templateLines(3, 20);
const std::string welcomeTrapLines = templateTrapLines("WELCOME.TXT");

// A BBS tree spelled in DOS names, so that no look-up has to list a directory.
void writeTree(const TempTree& tree, const std::string& drive, const std::string& userName,
               const std::optional<std::string>& templateText) {
    tree.writeFile(drive + "/TRIBBS/GRELDOCK.CFG", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    tree.writeFile(drive + "/BBS/TRIBBS.SYS", sampleDropFile({.userName = userName}));
    if (templateText)
        tree.writeFile(drive + "/BBS/WELCOME.TXT", *templateText);
    tree.makeDirectory(drive + "/BBS/DISPLAY");
}

std::optional<std::string> readIfThere(const TempTree& tree, const std::string& relative) {
    if (!tree.exists(relative))
        return std::nullopt;
    return tree.readFile(relative);
}

// ---------------------------------------------------------------------------
// A full disk: the drive tree on a small tmpfs of its own.

// A tmpfs mounted on a directory for the life of the object.
class TmpfsMount {
  public:
    TmpfsMount(std::string point, const std::string& options) : point_(std::move(point)) {
        if (mount("greldock-test", point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                  options.c_str()) == 0) {
            mounted_ = true;
        } else {
            refusal_ = std::strerror(errno);
        }
    }
    ~TmpfsMount() {
        if (mounted_ && umount2(point_.c_str(), 0) != 0)
            umount2(point_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& refusal() const { return refusal_; }

  private:
    std::string point_;
    bool mounted_ = false;
    std::string refusal_;
};

struct statvfs fileSystemOf(const std::string& directory) {
    struct statvfs status {};
    if (statvfs(directory.c_str(), &status) != 0)
        ADD_FAILURE() << "statvfs " << directory << ": " << std::strerror(errno);
    return status;
}

// Room is left and counted in whole pages.
void leaveFreePages(const std::string& directory, unsigned long pages) {
    struct statvfs before = fileSystemOf(directory);
    ASSERT_EQ(before.f_frsize, pageSize);
    ASSERT_GE(before.f_bavail, pages);
    // The test's file system is a small tmpfs, so its free room fits in memory sizes.
    auto fillerSize = static_cast<std::size_t>((before.f_bavail - pages) * before.f_frsize);
    int filler = open((directory + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(filler, 0) << std::strerror(errno);
    std::string chunk(before.f_frsize, 'F');
    for (std::size_t done = 0; done < fillerSize; done += chunk.size()) {
        ASSERT_EQ(write(filler, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    close(filler);
    ASSERT_EQ(fileSystemOf(directory).f_bavail, pages);
}

// Takes every free inode, so that no file can be created.
void leaveNoFreeEntries(const std::string& directory) {
    for (int n = 0; fileSystemOf(directory).f_ffree > 0; ++n) {
        std::string name = directory + "/ENTRY" + std::to_string(n);
        int entry = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(entry, 0) << name << ": " << std::strerror(errno);
        close(entry);
    }
}

enum class FileAfter {
    Absent,
    Empty,
    Whole,      // the whole notice block, or the whole copy of the template
    FirstPage,  // as much of it as the last free page took
    Old,        // what the file held before the run
};

struct FullDiskCase {
    std::string name;
    std::string userName;
    std::optional<std::string> templateText;  // none: the template is missing
    bool oldNoticeFile;
    bool oldDisplayFile;
    unsigned long freePages;
    bool noFreeEntries;
    std::string exitLines;
    bool diskFullReport;  // the end of the run could not store a file
    FileAfter notice;
    FileAfter display;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

// Texts of one and a half pages.
const std::string longName(pageSize + pageSize / 2, 'N');
const std::string severalBlocks = templateLines(static_cast<int>(pageSize * 3 / 2 / 62), 60);

std::vector<FullDiskCase> fullDiskCases() {
    using F = FileAfter;
    return {
        // The notice file and the copy take a page each.
        {"ExactlyRoomEnough", "SAMPLE CALLER", shortTemplate, false, false, 2, false, "", false,
         F::Whole, F::Whole},
        // The notice is stored at the closes of the main sequence, the copy finds no room.
        {"DisplayFileCloseMeetsIt", "SAMPLE CALLER", shortTemplate, false, false, 1, false,
         welcomeTrapLines, false, F::Whole, F::Empty},
        // An old notice file gives its page back when it is cut, so the notice fits.
        {"DisplayFileCloseMeetsItOldNoticeFreesItsPage", "SAMPLE CALLER", shortTemplate, true,
         false, 0, false, welcomeTrapLines, false, F::Whole, F::Empty},
        // The notice meets the full disk at its close; the end of the run stores the copy
        // in the page the old display file gives back.
        {"NoticeCloseMeetsIt", "SAMPLE CALLER", shortTemplate, false, true, 0, false,
         welcomeTrapLines, false, F::Empty, F::Whole},
        // A notice block of several buffers meets the disk while it is written.
        {"NoticeBlockMeetsItAtOnce", std::string(600, 'N'), shortTemplate, false, false, 0, false,
         dropFileTrapLines, false, F::Empty, F::Absent},
        {"NoticeBlockMeetsItAfterOnePage", longName, shortTemplate, false, false, 1, false,
         dropFileTrapLines, false, F::FirstPage, F::Absent},
        // The template is missing and the buffered notice meets the disk at the end of the
        // run, where no trap takes the failure.
        {"TemplateMissingThenNoticeAtTheEnd", "SAMPLE CALLER", std::nullopt, false, false, 0, false,
         welcomeTrapLines, true, F::Empty, F::Absent},
        {"CopyMeetsIt", "SAMPLE CALLER", severalBlocks, true, false, 1, false, welcomeTrapLines,
         false, F::Whole, F::FirstPage},
        {"CopyMeetsItThenNoticeAtTheEnd", "SAMPLE CALLER", severalBlocks, false, false, 1, false,
         welcomeTrapLines, true, F::Empty, F::FirstPage},
        // No inode left: the directory takes no new entry.
        {"NoEntryForTheNoticeFile", "SAMPLE CALLER", shortTemplate, false, false, 8, true,
         dropFileTrapLines, false, F::Absent, F::Absent},
        {"NoEntryForTheDisplayFile", "SAMPLE CALLER", shortTemplate, true, false, 8, true,
         welcomeTrapLines, false, F::Whole, F::Absent},
    };
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
  protected:
    TempTree tree;
    std::optional<TmpfsMount> disk;
    const std::string drive = "disk";

    void SetUp() override {
        tree.makeDirectory(drive);
        disk.emplace(tree.path(drive),
                     "size=" + std::to_string(64 * pageSize) + ",nr_inodes=64,mode=0755");
        if (!disk->mounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs on " << tree.path(drive) << " ("
                         << disk->refusal() << "); the full-disk runs need one";
        }
    }
};

void expectFile(const TempTree& tree, const std::string& path, FileAfter after,
                const std::string& whole, const std::string& old) {
    std::optional<std::string> bytes = readIfThere(tree, path);
    switch (after) {
        case FileAfter::Absent:
            EXPECT_FALSE(bytes) << path;
            return;
        case FileAfter::Empty:
            EXPECT_EQ(bytes, std::string()) << path;
            return;
        case FileAfter::Whole:
            EXPECT_EQ(bytes, whole) << path;
            return;
        case FileAfter::FirstPage:
            ASSERT_GT(whole.size(), pageSize);
            EXPECT_EQ(bytes, whole.substr(0, pageSize)) << path;
            return;
        case FileAfter::Old:
            EXPECT_EQ(bytes, old) << path;
            return;
    }
}

// The untrapped report ends with a location of four hex digits, a colon and four more.
void expectDiskFullReport(const std::string& rest) {
    ASSERT_EQ(rest.rfind(diskFullReportStart, 0), 0u) << rest;
    std::string location = rest.substr(diskFullReportStart.size());
    ASSERT_EQ(location.size(), 11u) << location;
    for (std::size_t i = 0; i < 9; ++i) {
        if (i == 4)
            EXPECT_EQ(location[i], ':');
        else
            EXPECT_TRUE(std::isxdigit(location[i]) && !std::islower(location[i])) << location;
    }
    EXPECT_EQ(location.substr(9), "\r\n");
}

TEST_P(FullDisk, StoresWhatTheRulesKeep) {
    const FullDiskCase& c = GetParam();
    writeTree(tree, drive, c.userName, c.templateText);
    if (c.oldNoticeFile)
        tree.writeFile(drive + "/" + noticePath, oldNotice);
    if (c.oldDisplayFile)
        tree.writeFile(drive + "/" + displayPath, oldDisplay);
    leaveFreePages(tree.path(drive), c.freePages);
    if (c.noFreeEntries)
        leaveNoFreeEntries(tree.path(drive));
    if (HasFatalFailure())
        return;

    ProgramRun run = runProgram(tree.path(drive));

    std::string expectedScreen = bannerBytes + c.exitLines;
    ASSERT_EQ(run.output.substr(0, expectedScreen.size()), expectedScreen) << run.output;
    std::string rest = run.output.substr(expectedScreen.size());
    if (c.diskFullReport) {
        EXPECT_EQ(run.exitStatus, 255);
        expectDiskFullReport(rest);
    } else {
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(rest, "");
    }
    expectFile(tree, drive + "/" + noticePath, c.notice,
               sampleNoticeBlock({.userName = c.userName}), oldNotice);
    expectFile(tree, drive + "/" + displayPath, c.display, c.templateText.value_or(""), oldDisplay);
}

INSTANTIATE_TEST_SUITE_P(Runs, FullDisk, ::testing::ValuesIn(fullDiskCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// ---------------------------------------------------------------------------
// Files the program may not write or cannot read.

class RefusedFile : public ::testing::Test {
  protected:
    TempTree tree;

    void SetUp() override { writeTree(tree, "C", "SAMPLE CALLER", shortTemplate); }
    std::string path(const std::string& relative) const { return tree.path("C/" + relative); }
    std::optional<std::string> file(const std::string& relative) const {
        return readIfThere(tree, "C/" + relative);
    }
    void expectTemplateExitWithNoticeKept(const ProgramRun& run) const {
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, bannerBytes + welcomeTrapLines);
        EXPECT_EQ(file(noticePath), sampleNoticeBlock());
    }
};

// No write bit is the read-only attribute, which holds for root too.
TEST_F(RefusedFile, ReadOnlyDisplayFileIsLeftAsItWas) {
    tree.writeFile(std::string("C/") + displayPath, oldDisplay);
    chmod(path(displayPath).c_str(), 0444);
    ProgramRun run = runProgram(tree.path("C"));
    expectTemplateExitWithNoticeKept(run);
    EXPECT_EQ(file(displayPath), oldDisplay);
    struct stat status {};
    ASSERT_EQ(stat(path(displayPath).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST_F(RefusedFile, DirectoryWhereTheTemplateShouldBe) {
    std::filesystem::remove(path("BBS/WELCOME.TXT"));
    tree.makeDirectory("C/BBS/WELCOME.TXT");
    ProgramRun run = runProgram(tree.path("C"));
    expectTemplateExitWithNoticeKept(run);
    EXPECT_FALSE(file(displayPath));
}

TEST_F(RefusedFile, TemplateWithoutReadPermission) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode; the template that cannot be read "
                        "is shown by TemplateWhoseReadFails";
    chmod(path("BBS/WELCOME.TXT").c_str(), 0);
    ProgramRun run = runProgram(tree.path("C"));
    expectTemplateExitWithNoticeKept(run);
    EXPECT_FALSE(file(displayPath));
}

// The template opens but its first read fails (a link to the process's own
// memory, whose page 0 is never mapped, gives EIO to every user, root too):
// the copy fails with nothing copied, so the display file is left empty.
TEST_F(RefusedFile, TemplateWhoseReadFails) {
    std::filesystem::remove(path("BBS/WELCOME.TXT"));
    std::filesystem::create_symlink("/proc/self/mem", path("BBS/WELCOME.TXT"));
    ProgramRun run = runProgram(tree.path("C"));
    expectTemplateExitWithNoticeKept(run);
    EXPECT_EQ(file(displayPath), "");
}

// ---------------------------------------------------------------------------
// A limit on the size of a file (ulimit -f), as a BBS may set for its doors:
// a write past it fails as a full disk does, in the stage under way, rather
// than killing the run with a file half written and no word.

struct SizeLimitCase {
    std::string name;
    unsigned long long limit;
    std::string templateText;
    std::string exitLines;
};

void PrintTo(const SizeLimitCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<SizeLimitCase> sizeLimitCases() {
    return {
        {"CopyMeetsIt", 1000, severalBlocks, welcomeTrapLines},
        // The notice meets it when it is stored at the closes; the copy fits.
        {"NoticeCloseMeetsIt", 200, shortTemplate, welcomeTrapLines},
        {"NothingMeetsIt", 1 << 20, severalBlocks, ""},
    };
}

class FileSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimit, FailsTheWriteAsAFullDisk) {
    const SizeLimitCase& c = GetParam();
    TempTree tree;
    writeTree(tree, "C", "SAMPLE CALLER", c.templateText);
    SpawnOptions options;
    options.fileSizeLimit = c.limit;
    SpawnedRun run = spawnProgram(tree.path("C"), options);
    EXPECT_EQ(run.endingSignal, 0);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + c.exitLines);
    const auto limit = static_cast<std::size_t>(c.limit);
    EXPECT_EQ(readIfThere(tree, std::string("C/") + noticePath),
              sampleNoticeBlock().substr(0, limit));
    EXPECT_EQ(readIfThere(tree, std::string("C/") + displayPath), c.templateText.substr(0, limit));
}

INSTANTIATE_TEST_SUITE_P(Runs, FileSizeLimit, ::testing::ValuesIn(sizeLimitCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// ---------------------------------------------------------------------------
// No free descriptor. Every file of the tree is spelled as its DOS name, so a
// look-up needs no descriptor and each stage's open is the first to want one
// beyond those of the channels already open and standard input, output and error.

struct DescriptorCase {
    std::string name;
    int channelsThatOpen;
    std::string exitLines;
    FileAfter notice;
    FileAfter display;
};

void PrintTo(const DescriptorCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<DescriptorCase> descriptorCases() {
    using F = FileAfter;
    return {
        {"ForTheConfiguration", 0, configTrapLines, F::Old, F::Absent},
        {"ForTheDropFile", 1, dropFileTrapLines, F::Old, F::Absent},
        {"ForTheNoticeFile", 2, dropFileTrapLines, F::Old, F::Absent},
        {"ForTheTemplate", 3, welcomeTrapLines, F::Whole, F::Absent},
        {"ForTheDisplayFile", 4, welcomeTrapLines, F::Whole, F::Absent},
        {"NoneMissing", 5, "", F::Whole, F::Whole},
    };
}

class NoFreeDescriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(NoFreeDescriptor, FailsInTheStageThatWantsOne) {
    const DescriptorCase& c = GetParam();
    if (sanitizedBuild && c.channelsThatOpen < 5) {
        GTEST_SKIP() << "under the sanitizers a run with no free descriptor ends in the "
                        "sanitizer's own type check, which needs a pipe; the plain build checks it";
    }
    TempTree tree;
    writeTree(tree, "C", "SAMPLE CALLER", shortTemplate);
    tree.writeFile(std::string("C/") + noticePath, oldNotice);
    SpawnOptions options;
    options.openFileLimit = 3 + c.channelsThatOpen;
    SpawnedRun run = spawnProgram(tree.path("C"), options);
    // A dynamically linked program cannot even be loaded without a free descriptor.
    if (c.channelsThatOpen == 0 && run.exitStatus == 127 && run.output.empty()) {
        GTEST_SKIP() << "the dynamic loader needs a descriptor beyond 0, 1 and 2 to start the "
                        "program; a static build shows this stage";
    }
    // qemu-user opens the program's file itself before the program starts, and
    // ends with status 1 and no word when it cannot.
    if (c.channelsThatOpen == 0 && builtProgramsRunUnderEmulator() && run.exitStatus == 1 &&
        run.output.empty()) {
        GTEST_SKIP() << "the emulator needs a descriptor beyond 0, 1 and 2 to load the program, "
                        "so the program never starts; a native build shows this stage";
    }
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, bannerBytes + c.exitLines);
    expectFile(tree, std::string("C/") + noticePath, c.notice, sampleNoticeBlock(), oldNotice);
    expectFile(tree, std::string("C/") + displayPath, c.display, shortTemplate, "");
}

INSTANTIATE_TEST_SUITE_P(Runs, NoFreeDescriptor, ::testing::ValuesIn(descriptorCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// ---------------------------------------------------------------------------
// A standard output that takes nothing: the run goes on and every file is right.

struct OutputCase {
    std::string name;
    OutputTarget output;
    std::string callerLevel;
    bool templatePresent;
    FileAfter notice;
    FileAfter display;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<OutputCase> outputCases() {
    using F = FileAfter;
    std::vector<OutputCase> cases;
    for (auto [target, label] : {std::pair{OutputTarget::ClosedPipe, "ClosedPipe"},
                                 std::pair{OutputTarget::DevFull, "DevFull"}}) {
        std::string prefix = label;
        cases.push_back({prefix + "CompleteRun", target, "10", true, F::Whole, F::Whole});
        cases.push_back({prefix + "TemplateMissing", target, "10", false, F::Whole, F::Absent});
        cases.push_back({prefix + "NoUser", target, "20", true, F::Empty, F::Absent});
    }
    return cases;
}

class OutputTakesNothing : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTakesNothing, RunCompletesWithEveryFileRight) {
    const OutputCase& c = GetParam();
    if (c.output == OutputTarget::DevFull && access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full on this system";
    TempTree tree;
    writeTree(tree, "C", "SAMPLE CALLER",
              c.templatePresent ? std::optional(shortTemplate) : std::nullopt);
    tree.writeFile("C/BBS/TRIBBS.SYS", sampleDropFile({.level = c.callerLevel}));
    tree.writeFile(std::string("C/") + noticePath, oldNotice);
    SpawnOptions options;
    options.output = c.output;
    SpawnedRun run = spawnProgram(tree.path("C"), options);
    EXPECT_EQ(run.endingSignal, 0);
    EXPECT_EQ(run.exitStatus, 0);
    expectFile(tree, std::string("C/") + noticePath, c.notice, sampleNoticeBlock(), oldNotice);
    expectFile(tree, std::string("C/") + displayPath, c.display, shortTemplate, "");
}

INSTANTIATE_TEST_SUITE_P(Runs, OutputTakesNothing, ::testing::ValuesIn(outputCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

}  // namespace
}  // namespace greldock::testing
