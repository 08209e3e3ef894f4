// The overlay: what a run creates or writes stays in memory and is seen by the
// run's later look-ups and opens, while the host files stay as they were.

#include "check/overlay_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "check_support.h"
#include "real_host.h"
#include "real_questions.h"
#include "support/fake_environment.h"
#include "support/faulty_files.h"

namespace greldock::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Drives the overlay through the same open, read, write and close calls a run makes, then checks
// two things: what the overlay reports back and that the host tree is unchanged. Tests that care
// about the host take a snapshot of the tree before the calls and compare it at the end. The
// descriptor an open, create or lock returns is passed to the later calls and closed at the end.
// The two helpers read a whole file and write a whole string, and note a failure in the test that
// called them.
std::string readAll(HostFiles& files, const std::string& path) {
    HostResult opened = files.openForReading(path);
    EXPECT_TRUE(opened.ok());
    std::string content;
    // Deliberately small, so that even short files take several reads: the 10 bytes of
    // "Welcome!\r\n" need at least two, which shows that the overlay keeps its place between
    // calls.
    char chunk[7];
    HostResult got;
    // A read of 0 bytes is the end of the file. A failed read ends the loop too, without a failure
    // of its own; it shows up as content that is too short.
    while ((got = files.read(static_cast<int>(opened.value), chunk, sizeof chunk)).ok() &&
           got.value > 0) {
        content.append(chunk, static_cast<std::size_t>(got.value));
    }
    files.close(static_cast<int>(opened.value));
    return content;
}

// Expects a single call to take all the bytes. It returns nothing because the ASSERT macros need a
// void function, and a failed one leaves only this helper, not the calling test.
void writeAll(HostFiles& files, int descriptor, const std::string& bytes) {
    HostResult written = files.write(descriptor, bytes.data(), bytes.size());
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written.value, static_cast<long>(bytes.size()));
}

TEST(OverlayFiles, ACreatedFileIsSeenByTheRunButNeverReachesTheHost) {
    TempTree tree;
    tree.makeDirectory("BBS/DISPLAY");
    // Taken after the directory is made and before the overlay is used, so any difference later
    // comes from the overlay.
    auto before = snapshot(tree.root());
    RealFiles host;
    RealQuestions questions;
    FakeEnvironment environment;
    OverlayFiles overlay(host, environment, questions);
    std::string path = tree.path("BBS/DISPLAY/57.BBS");

    HostResult created = overlay.create(path);
    ASSERT_TRUE(created.ok());
    HostEntry entry;
    ASSERT_TRUE(overlay.describe(static_cast<int>(created.value), entry).ok());
    ASSERT_TRUE(overlay.close(static_cast<int>(created.value)).ok());
    // Looks the file up by path after its descriptor was closed: the created file has to outlive
    // the descriptor.
    ASSERT_TRUE(overlay.inspect(path, entry).ok());
    EXPECT_FALSE(entry.isDirectory);
    std::vector<std::string> names;
    ASSERT_TRUE(overlay.listDirectory(tree.path("BBS/DISPLAY"), names).ok());
    EXPECT_THAT(names, Contains("57.BBS"));
    // The name exists only in the overlay, yet a second create must fail just as it would had the
    // first one reached the disk.
    EXPECT_EQ(overlay.create(path).error, EEXIST);

    HostResult opened = overlay.openForWriting(path);
    ASSERT_TRUE(opened.ok());
    writeAll(overlay, static_cast<int>(opened.value), "Welcome!\r\n");
    ASSERT_TRUE(overlay.close(static_cast<int>(opened.value)).ok());
    EXPECT_EQ(readAll(overlay, path), "Welcome!\r\n");

    EXPECT_EQ(snapshot(tree.root()), before);
    // Creating the file and later opening it for writing count as one written file, not two.
    ASSERT_EQ(overlay.writtenFiles().size(), 1u);
    EXPECT_FALSE(overlay.writtenFiles()[0]->existedOnHost);
}

TEST(OverlayFiles, WritesAndCutsOfAHostFileStayInMemoryAndItsOldBytesAreNeverRead) {
    TempTree tree;
    tree.writeFile("BBS/DISPLAY/1.BBS", "OLD NOTICE\r\n");
    auto before = snapshot(tree.root());
    RealFiles posix;
    // Passes calls on to the real files and counts them, which is how the test can tell that no
    // read took place.
    FaultyFiles host(posix);
    RealQuestions questions;
    FakeEnvironment environment;
    OverlayFiles overlay(host, environment, questions);
    std::string path = tree.path("BBS/DISPLAY/1.BBS");

    HostResult opened = overlay.openForWriting(path);
    ASSERT_TRUE(opened.ok());
    int descriptor = static_cast<int>(opened.value);
    // The cut comes before the write, so the content afterwards is exactly "A", with nothing left
    // of the old notice.
    ASSERT_TRUE(overlay.truncate(descriptor).ok());
    writeAll(overlay, descriptor, "A");
    overlay.close(descriptor);

    EXPECT_EQ(host.callCount(HostCall::Read), 0) << "a file the run only writes was read";
    ASSERT_EQ(overlay.writtenFiles().size(), 1u);
    EXPECT_EQ(overlay.writtenFiles()[0]->content, "A");
    // The 10 characters of "OLD NOTICE" plus CR and LF. The size on the host is still known
    // although the file was never read and its content in memory is now 1 byte.
    EXPECT_EQ(overlay.writtenFiles()[0]->hostSize, 12);
    EXPECT_EQ(snapshot(tree.root()), before);
}

// The dry run cuts each field's bytes from what the overlay kept of the file.
TEST(OverlayFiles, KeepsTheFirstBytesTheRunReadOfEachFileUpToItsCeiling) {
    TempTree tree;
    tree.writeFile("SMALL.TXT", "C:\\BBS\r\n10\r\n");
    // 100 bytes over the ceiling, so the kept part and the whole file differ in length.
    tree.writeFile("LARGE.TXT", std::string(keptReadCeiling + 100, 'x'));
    RealFiles host;
    RealQuestions questions;
    FakeEnvironment environment;
    OverlayFiles overlay(host, environment, questions);
    // Before any read there is nothing kept, and asking gives an empty string rather than an
    // error.
    EXPECT_EQ(overlay.bytesRead(tree.path("SMALL.TXT")), "");

    // Read twice from the start: the second reading adds nothing.
    EXPECT_EQ(readAll(overlay, tree.path("SMALL.TXT")), "C:\\BBS\r\n10\r\n");
    EXPECT_EQ(readAll(overlay, tree.path("SMALL.TXT")), "C:\\BBS\r\n10\r\n");
    EXPECT_EQ(overlay.bytesRead(tree.path("SMALL.TXT")), "C:\\BBS\r\n10\r\n");
    // The ceiling limits only what is kept: the reader still gets the whole file.
    EXPECT_EQ(readAll(overlay, tree.path("LARGE.TXT")).size(), keptReadCeiling + 100);
    EXPECT_EQ(overlay.bytesRead(tree.path("LARGE.TXT")), std::string(keptReadCeiling, 'x'));
}

TEST(OverlayFiles, RefusesWhatTheHostWouldRefuse) {
    TempTree tree;
    tree.makeDirectory("BBS");
    RealFiles host;
    RealQuestions questions;
    FakeEnvironment environment;
    OverlayFiles overlay(host, environment, questions);

    // The parent directory BBS/DISPLAY is missing, so the error is ENOENT: the overlay must not
    // invent directories for a new file.
    EXPECT_EQ(overlay.create(tree.path("BBS/DISPLAY/1.BBS")).error, ENOENT);
    EXPECT_EQ(overlay.openForWriting(tree.path("BBS/MISSING.TXT")).error, ENOENT);
    EXPECT_EQ(overlay.openForWriting(tree.path("BBS")).error, EISDIR);
    EXPECT_EQ(overlay.openForReading(tree.path("BBS/MISSING.TXT")).error, ENOENT);
    // A descriptor number the overlay never gave out.
    EXPECT_EQ(overlay.close(12345).error, EBADF);
    std::vector<std::string> names;
    ASSERT_TRUE(overlay.listDirectory(tree.path("BBS"), names).ok());
    // The refused create above must leave no trace, neither in a listing nor among the written
    // files.
    EXPECT_THAT(names, Not(Contains("1.BBS")));
    EXPECT_TRUE(overlay.writtenFiles().empty());
}

// greldock-door's run on the overlay: a free node lock is a descriptor on
// nothing, and the screen it writes to standard error stays in memory.
// The run's drives come from the environment the overlay is given, not the
// check process's own.
TEST(OverlayFiles, AnswersFromTheEnvironmentItIsGiven) {
    RealFiles host;
    RealQuestions questions;
    // Two variables, of which only one has the drive prefix, so the listing below also proves that
    // the other is filtered out.
    FakeEnvironment environment({{"GRELDOCK_DRIVE_C", "/bbs"}, {"OTHER", "x"}}, "/bbs/node1");
    OverlayFiles overlay(host, environment, questions);
    HostEnvironment::Variables found;
    ASSERT_TRUE(overlay.listEnvironment("GRELDOCK_DRIVE_", found).ok());
    EXPECT_EQ(found, (HostEnvironment::Variables{{"GRELDOCK_DRIVE_C", "/bbs"}}));
    EXPECT_EQ(overlay.variable("OTHER"), "x");
    EXPECT_EQ(overlay.variable("GRELDOCK_DRIVE_D"), std::nullopt);
    EXPECT_EQ(overlay.workingDirectory(), "/bbs/node1");
    // Still empty after the look-up of GRELDOCK_DRIVE_D: a variable that isn't set counts as an
    // answer.
    EXPECT_TRUE(overlay.unanswered().empty());
}

TEST(OverlayFiles, ANodeLockHoldsNothingAndStandardErrorIsKept) {
    TempTree tree;
    tree.makeDirectory("BBS");
    auto before = snapshot(tree.root());
    RealFiles host;
    RealQuestions questions;
    FakeEnvironment environment;
    OverlayFiles overlay(host, environment, questions);

    HostResult locked = overlay.lockDirectory(tree.path("BBS"), std::chrono::steady_clock::now());
    ASSERT_TRUE(locked.ok());
    int lock = static_cast<int>(locked.value);
    char byte = 0;
    HostEntry entry;
    // The lock's descriptor has no file behind it, so reading, writing and describing are all
    // refused as on a bad descriptor. Closing it still succeeds, because the overlay did hand it
    // out.
    EXPECT_EQ(overlay.read(lock, &byte, 1).error, EBADF);
    EXPECT_EQ(overlay.write(lock, &byte, 1).error, EBADF);
    EXPECT_EQ(overlay.describe(lock, entry).error, EBADF);
    // Any error will do here; the test doesn't fix which one.
    EXPECT_NE(overlay.truncate(lock).error, 0);
    EXPECT_TRUE(overlay.close(lock).ok());
    EXPECT_TRUE(overlay.directoryLockNotes().empty());

    // Descriptor 2 is standard error and needs no open first. What is written to it is collected
    // in the overlay, where the next line reads it back.
    writeAll(overlay, 2, "Checking caller...\r\n");
    EXPECT_EQ(overlay.standardError(), "Checking caller...\r\n");
    EXPECT_EQ(snapshot(tree.root()), before);
}

}  // namespace
}  // namespace greldock::testing
