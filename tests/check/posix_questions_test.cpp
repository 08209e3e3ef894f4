// The check's questions on the POSIX host against real files in a scratch
// directory: what each tells, the error number it gives when the host refuses,
// and the probe of an open meeting the rules of the run's own opens.

#include "check/posix_questions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_error.h"
#include "platform/host_files.h"
#include "platform/posix_host.h"
#include "platform/posix_open_rule_cases.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

using testing::OpenRuleCase;
using testing::TempTree;

// Asks the POSIX host about paths, links, access rights, opens and file systems, and compares the
// answers with entries the test has just made. The fixture gives each test its own scratch tree
// and a questions object, and tests build host paths through path(). The refusal test goes through
// a table and makes a tree per row, while the open probe takes its rows from the shared open rule
// cases. Results carry an errno value, so the expected errors are plain errno constants.
class PosixQuestionsTest : public ::testing::Test {
  protected:
    std::string path(const std::string& relative) const { return tree.path(relative); }

    PosixQuestions questions;
    TempTree tree{"greldock-posix"};
};

// Drops the facts and keeps the result, so that describing a path fits the one call shape the
// refusal table uses.
HostResult describePathOf(PosixQuestions& questions, const std::string& path) {
    HostFileFacts facts;
    return questions.describePath(path, facts);
}

// What each question answers when the host refuses it.
struct RefusalCase {
    // The call gets the questions and the tree as arguments because both are made anew for each
    // row, after the table itself. The error is the errno value expected, and the name appears in
    // failure messages.
    const char* name;
    std::function<HostResult(PosixQuestions&, const TempTree&)> call;
    int error;
};

TEST(PosixQuestionRefusal, GivesTheHostsErrorNumber) {
    // In the tree: FILE.TXT, a file.
    const RefusalCase cases[] = {
        {"DescribeMissingPath", [](auto& f, auto& t) { return describePathOf(f, t.path("NONE")); },
         ENOENT},
        {"ResolveMissingPath",
         [](auto& f, auto& t) {
             std::string resolved;
             // The missing part is the directory NONE, not just the last name, and the error is
             // still ENOENT.
             return f.resolveLinks(t.path("NONE/X"), resolved);
         },
         ENOENT},
        {"AccessBelowAFile",
         [](auto& f, auto& t) { return f.checkAccess(t.path("FILE.TXT/X"), R_OK); }, ENOTDIR},
    };
    for (const RefusalCase& c : cases) {
        TempTree tree{"greldock-posix"};
        tree.writeFile("FILE.TXT", "x");
        PosixQuestions questions;
        HostResult result = c.call(questions, tree);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name << ": " << hostErrorText(result.error);
    }
}

// Root passes every permission test, so only another user sees the refusals.
TEST_F(PosixQuestionsTest, AReadOnlyFileRefusesWritingToAnotherUserThanRoot) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    tree.writeFile("RO.TXT", "x");
    ASSERT_EQ(::chmod(path("RO.TXT").c_str(), 0444), 0);
    // Mode 0444 leaves reading open to everyone and writing to no one, so the same file gives
    // EACCES for one question and success for the next.
    EXPECT_EQ(questions.checkAccess(path("RO.TXT"), W_OK).error, EACCES);
    EXPECT_TRUE(questions.checkAccess(path("RO.TXT"), R_OK).ok());
}

// What describePath tells of each kind of entry.
TEST_F(PosixQuestionsTest, APathsFactsNameItsKindItsSizeAndItsLink) {
    tree.writeFile("FILE.TXT", "12345");
    tree.makeDirectory("DIR");
    ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0600), 0);
    // Both link targets are relative names. They are stored as written, and the facts must give
    // back that text, not a full path.
    std::filesystem::create_symlink("FILE.TXT", path("LINK"));
    std::filesystem::create_symlink("NOWHERE", path("DANGLING"));
    struct Expected {
        const char* name;
        HostFileKind kind;
        // A size of -1 means it isn't compared, as for DIR: a directory's size is up to the file
        // system.
        long long size;
        bool isLink;
        const char* linkTarget;
    };
    // A link reports the kind and size of what it leads to, here Regular and 5 bytes, and is
    // marked as a link besides. A dangling one is no failure: the question succeeds with kind
    // Other, size 0 and the target's name.
    for (const Expected& expected : {
             Expected{"FILE.TXT", HostFileKind::Regular, 5, false, ""},
             Expected{"DIR", HostFileKind::Directory, -1, false, ""},
             Expected{"FIFO", HostFileKind::Fifo, 0, false, ""},
             Expected{"LINK", HostFileKind::Regular, 5, true, "FILE.TXT"},
             Expected{"DANGLING", HostFileKind::Other, 0, true, "NOWHERE"},
         }) {
        HostFileFacts facts;
        ASSERT_TRUE(questions.describePath(path(expected.name), facts).ok()) << expected.name;
        EXPECT_EQ(facts.kind, expected.kind) << expected.name;
        if (expected.size >= 0) {
            EXPECT_EQ(facts.size, expected.size) << expected.name;
        }
        EXPECT_EQ(facts.isLink, expected.isLink) << expected.name;
        EXPECT_EQ(facts.linkTarget, expected.linkTarget) << expected.name;
    }
}

TEST_F(PosixQuestionsTest, LinksResolveToTheAbsolutePathOfWhatTheyLeadTo) {
    tree.writeFile("BBS/FILE.TXT", "x");
    // The link stands in the middle of the path, not at its end, so every part has to be resolved.
    std::filesystem::create_symlink("BBS", path("LINKED"));
    std::string resolved;
    ASSERT_TRUE(questions.resolveLinks(path("LINKED/FILE.TXT"), resolved).ok());
    // The expected path goes through canonical as well, since the scratch directory may itself lie
    // behind a link.
    EXPECT_EQ(resolved, std::filesystem::canonical(path("BBS/FILE.TXT")).string());
}

// Adds nothing to the shared fixture, but gives this suite a name of its own under which the
// shared cases can be run.
class PosixOpenProbe : public testing::OpenRuleTest {};

// The check's probe, which takes no lock, meets the rules of the run's opens.
TEST_P(PosixOpenProbe, RefusesAtOnceWhatTheRunMustNotOpen) {
    const OpenRuleCase& c = GetParam();
    PosixFiles files;
    PosixQuestions questions;
    std::string path = tree.path("DIR/F");
    HostResult probed = questions.openWithoutWaiting(path, c.forWriting);
    // An accepted probe hands back an open descriptor that the caller has to close; PosixFiles is
    // here only for that.
    if (probed.ok())
        files.close(static_cast<int>(probed.value));
    // A case that expects success has error 0, so an accepted probe is counted as 0 and one
    // comparison covers both outcomes.
    EXPECT_EQ(probed.ok() ? 0 : probed.error, c.error) << hostErrorText(probed.error);
    // Holds for each case, also those that open for writing: the probe must not empty or change
    // this file.
    EXPECT_EQ(tree.readFile("PRIVATE"), "private");
}

INSTANTIATE_TEST_SUITE_P(PosixQuestions, PosixOpenProbe,
                         ::testing::ValuesIn(testing::openRuleCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(PosixQuestionsTest, AFileSystemTellsWhetherItIsReadOnlyAndWhatIsFree) {
    HostFileSystemFacts facts;
    ASSERT_TRUE(questions.describeFileSystem(tree.root(), facts).ok());
    // The test has just made its tree here, so the file system can't be read-only; a wrong flag
    // would show at once.
    EXPECT_FALSE(facts.readOnly);
    EXPECT_GT(facts.freeBytes, 0U);
}

}  // namespace
}  // namespace greldock
