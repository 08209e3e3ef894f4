// The POSIX layer against real files in a scratch directory: each host call,
// what it does and which error number it gives when the host refuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_error.h"
#include "platform/open_rules.h"
#include "platform/posix_host.h"
#include "platform/posix_open_rule_cases.h"
#include "support/scoped_variable.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

using testing::OpenRuleCase;
using testing::openRuleCases;
using testing::ScopedVariable;
using testing::TempTree;

// A descriptor the layer gave, closed on every way out of a test.
class Held {
  public:
    // A refused open is held as -1, so a test asks whether descriptor() is at least 0 to see if
    // the open worked.
    Held(HostFiles& files, HostResult opened)
        : files_(files), descriptor_(opened.ok() ? static_cast<int>(opened.value) : -1) {}
    ~Held() {
        if (descriptor_ >= 0)
            files_.close(descriptor_);
    }
    // A copy would close the same descriptor twice, and by the second close its number could stand
    // for another file.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    int descriptor() const { return descriptor_; }
    // Closes it now, through the layer.
    HostResult close() { return files_.close(std::exchange(descriptor_, -1)); }

  private:
    // Only a reference, so the layer must outlive this object; a local of a test body goes before
    // the fixture's members do.
    HostFiles& files_;
    int descriptor_;
};

// Whether another open file of the same path could take an exclusive lock now.
bool anotherCanLock(const std::string& path, int flags = O_RDONLY) {
    // A second open is needed because flock ties a lock to the open file, not to the process: two
    // opens conflict even within one process.
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    // A path that cannot be opened answers false too, just as a held lock does.
    if (descriptor < 0)
        return false;
    // LOCK_NB makes a held lock an immediate failure; without it the test would wait for a lock
    // that its own process holds.
    bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    // The close has already given up the lock taken here, so asking leaves nothing behind.
    return locked;
}

// Gives each test both layers and a scratch tree of its own. Descriptors from either layer,
// directory locks included, are closed through files.
class PosixFilesTest : public ::testing::Test {
  protected:
    std::string path(const std::string& relative) const { return tree.path(relative); }

    std::string readAll(int descriptor) {
        std::string bytes;
        char buffer[7];  // small, so that a file takes several reads
        while (true) {
            HostResult got = files.read(descriptor, buffer, sizeof buffer);
            EXPECT_TRUE(got.ok()) << got.error;
            // A read of 0 bytes is the end of the file. After a failed read the bytes gathered so
            // far are returned, and the check above has already marked the test as failed.
            if (!got.ok() || got.value == 0)
                return bytes;
            bytes.append(buffer, static_cast<std::size_t>(got.value));
        }
    }

    // One call has to take all the bytes: a short write is a failure here and is not continued. A
    // failed ASSERT leaves only this helper, so the test that called it goes on.
    void writeAll(int descriptor, const std::string& bytes) {
        HostResult wrote = files.write(descriptor, bytes.data(), bytes.size());
        ASSERT_TRUE(wrote.ok()) << wrote.error;
        ASSERT_EQ(wrote.value, static_cast<long>(bytes.size()));
    }

    // On a failure the test is marked as failed and the entry comes back without a successful look
    // behind it.
    HostEntry inspected(const std::string& relative) {
        HostEntry entry;
        HostResult result = files.inspect(path(relative), entry);
        EXPECT_TRUE(result.ok()) << relative << ": " << result.error;
        return entry;
    }

    PosixFiles files;
    PosixSharedDirectory directories;
    TempTree tree{"greldock-posix"};
};

TEST_F(PosixFilesTest, ACreatedFileIsEmptyTakesItsBytesAndReadsThemBack) {
    {
        Held created(files, files.create(path("NEW.TXT")));
        ASSERT_GE(created.descriptor(), 0);
        // The file is there and empty as soon as create returns, before anything is written.
        EXPECT_EQ(tree.readFile("NEW.TXT"), "");
        writeAll(created.descriptor(), "first line\r\nsecond line\r\n");
        // Closed by hand to check the result; the destructor then finds -1 and does nothing.
        EXPECT_TRUE(created.close().ok());
    }
    Held opened(files, files.openForReading(path("NEW.TXT")));
    ASSERT_GE(opened.descriptor(), 0);
    // The 25 bytes come in reads of 7, 7, 7 and 4, and a fifth read of 0 bytes ends the loop.
    EXPECT_EQ(readAll(opened.descriptor()), "first line\r\nsecond line\r\n");
}

TEST_F(PosixFilesTest, OpenForWritingStartsAtTheFrontAndCutsOnlyWhenTruncated) {
    tree.writeFile("OLD.TXT", "abcdef");
    Held opened(files, files.openForWriting(path("OLD.TXT")));
    ASSERT_GE(opened.descriptor(), 0);
    writeAll(opened.descriptor(), "XY");
    // Two bytes written at the front replace ab and leave cdef, so the open itself cut nothing.
    EXPECT_EQ(tree.readFile("OLD.TXT"), "XYcdef");
    EXPECT_TRUE(files.truncate(opened.descriptor()).ok());
    EXPECT_EQ(tree.readFile("OLD.TXT"), "");
}

TEST_F(PosixFilesTest, AppendingCreatesAMissingFileAndAddsAtTheEndOfAnother) {
    for (const char* bytes : {"one\n", "two\n"}) {
        // The descriptor is closed at the end of each pass, so the second pass opens the file anew
        // and has to find its end, not carry on from an old position.
        Held opened(files, directories.openForAppending(path("LOG.TXT")));
        ASSERT_GE(opened.descriptor(), 0);
        writeAll(opened.descriptor(), bytes);
    }
    EXPECT_EQ(tree.readFile("LOG.TXT"), "one\ntwo\n");
}

TEST_F(PosixFilesTest, RenameReplacesTheTargetAndRemoveDeletes) {
    // Different bytes in the two files show which of them is left under the name OLD.
    tree.writeFile("NEW", "new");
    tree.writeFile("OLD", "old");
    ASSERT_TRUE(directories.rename(path("NEW"), path("OLD")).ok());
    EXPECT_FALSE(tree.exists("NEW"));
    EXPECT_EQ(tree.readFile("OLD"), "new");
    ASSERT_TRUE(directories.remove(path("OLD")).ok());
    EXPECT_FALSE(tree.exists("OLD"));
}

TEST_F(PosixFilesTest, ATemporaryFileHasANameOfItsOwnThatNoDosNameReaches) {
    tree.makeDirectory("BBS");
    std::string first;
    std::string second;
    Held one(files, directories.createTemporary(path("BBS"), first));
    // The first file still exists at this point, so the second call must come up with another
    // name.
    Held two(files, directories.createTemporary(path("BBS"), second));
    ASSERT_GE(one.descriptor(), 0);
    ASSERT_GE(two.descriptor(), 0);
    EXPECT_NE(first, second);
    for (const std::string& made : {first, second}) {
        EXPECT_EQ(std::filesystem::path(made).parent_path(), path("BBS"));
        // The leading dot keeps the name out of reach: isDosName refuses a name such as .hidden.
        EXPECT_EQ(std::filesystem::path(made).filename().string().front(), '.');
    }
    writeAll(one.descriptor(), "drop file");
    // Reading the bytes back under the name in first shows that this name belongs to the
    // descriptor that came with it.
    EXPECT_EQ(tree.readFile("BBS/" + std::filesystem::path(first).filename().string()),
              "drop file");
}

// The names are the host's, "." and ".." included; a directory too large for
// one read of the host's listing comes whole.
TEST_F(PosixFilesTest, AListingHoldsEveryNameOfTheDirectory) {
    std::vector<std::string> expected = {".", ".."};
    for (int i = 0; i < 3000; ++i) {
        std::string name = "entry-with-a-longish-name-" + std::to_string(i);
        tree.writeFile("BIG/" + name, "");
        expected.push_back(name);
    }
    tree.makeDirectory("BIG/Sub");
    expected.emplace_back("Sub");
    // The old entry must be gone after the call: a listing replaces what the vector held and does
    // not add to it.
    std::vector<std::string> names = {"left over from an earlier call"};
    ASSERT_TRUE(files.listDirectory(path("BIG"), names).ok());
    // The host lists names in an order of its own, so both sides are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// An entry is found as a listing shows it: spelled exactly, whatever it is, a
// link that leads nowhere included; a directory that can be listed is one the
// listing would open.
TEST_F(PosixFilesTest, AnEntryIsFoundByItsExactSpellingAsAListingHasIt) {
    tree.writeFile("A.TXT", "a");
    tree.makeDirectory("DIR");
    std::filesystem::create_symlink(path("NOWHERE"), path("DANGLING"));
    for (const char* name : {"A.TXT", "DIR", "DANGLING"})
        EXPECT_TRUE(files.findEntry(path(name)).ok()) << name;
    // The layer does not try other spellings; that is left to the code that looks for a DOS name.
    EXPECT_EQ(files.findEntry(path("a.txt")).error, ENOENT);
    EXPECT_TRUE(files.checkListable(path("DIR")).ok());
    // findEntry looks at the link itself and finds it, while checkListable follows it and finds
    // nothing there.
    EXPECT_EQ(files.checkListable(path("DANGLING")).error, ENOENT);
    if (::geteuid() != 0) {
        // Searchable but not readable: a name can be asked for, the directory not listed.
        ASSERT_EQ(::chmod(path("DIR").c_str(), 0333), 0);
        EXPECT_EQ(files.checkListable(path("DIR")).error, EACCES);
        // The directory can be listed again from here on, which whatever clears the tree may need.
        ASSERT_EQ(::chmod(path("DIR").c_str(), 0755), 0);
    }
}

TEST_F(PosixFilesTest, AnEntryTellsDirectoryReadOnlyAndIdentity) {
    tree.writeFile("A.TXT", "a");
    tree.writeFile("B.TXT", "b");
    tree.makeDirectory("DIR");
    ASSERT_EQ(::link(path("A.TXT").c_str(), path("HARD.TXT").c_str()), 0);
    std::filesystem::create_symlink(path("A.TXT"), path("LINK.TXT"));
    // Takes every write bit away. The test also runs as root, who may write the file all the same,
    // so readOnly has to follow from the mode and not from what this process is allowed to do.
    ASSERT_EQ(::chmod(path("B.TXT").c_str(), 0444), 0);

    HostEntry a = inspected("A.TXT");
    EXPECT_FALSE(a.isDirectory);
    EXPECT_FALSE(a.readOnly);
    EXPECT_TRUE(inspected("B.TXT").readOnly);
    EXPECT_TRUE(inspected("DIR").isDirectory);
    // One file under two names, or through a link, is one identity.
    EXPECT_EQ(inspected("HARD.TXT").identity, a.identity);
    EXPECT_EQ(inspected("LINK.TXT").identity, a.identity);
    EXPECT_NE(inspected("B.TXT").identity, a.identity);

    // Opened through the link, the descriptor stands for the file behind it, so its identity is
    // that of A.TXT.
    Held opened(files, files.openForReading(path("LINK.TXT")));
    HostEntry described;
    ASSERT_TRUE(files.describe(opened.descriptor(), described).ok());
    EXPECT_EQ(described.identity, a.identity);
    EXPECT_FALSE(described.isDirectory);
}

// The look an open for reading made answers for its descriptor only while it
// is open: the same number given to another file then describes that file.
TEST_F(PosixFilesTest, ADescriptorDescribesTheFileItNowStandsFor) {
    tree.writeFile("A.TXT", "a");
    tree.writeFile("B.TXT", "b");
    HostEntry a = inspected("A.TXT");
    HostEntry b = inspected("B.TXT");
    HostResult first = files.openForReading(path("A.TXT"));
    ASSERT_TRUE(first.ok());
    auto number = static_cast<int>(first.value);
    ASSERT_TRUE(files.close(number).ok());
    Held second(files, files.openForWriting(path("B.TXT")));
    // POSIX gives an open the lowest free descriptor, so the number just closed comes back. With
    // any other number the checks below would prove nothing, hence the ASSERT.
    ASSERT_EQ(second.descriptor(), number);
    HostEntry described;
    ASSERT_TRUE(files.describe(number, described).ok());
    EXPECT_EQ(described.identity, b.identity);
    EXPECT_NE(described.identity, a.identity);
}

// An open takes the look at its name made just before it as its own first
// look; a name that leads elsewhere by the time of the open is judged as it
// is then, whatever the look saw: a file is opened, a FIFO refused without
// waiting. The old file or FIFO is kept under another name, or removed, which
// frees its number for the next one made.
TEST_F(PosixFilesTest, ANameChangedBetweenItsLookAndItsOpenIsJudgedAsItIsAtTheOpen) {
    // Puts a FIFO or a file with the given bytes under NAME.TXT; for a FIFO the bytes are not
    // used. The name must be free, as mkfifo fails on one that is taken.
    auto make = [&](bool fifo, const char* bytes) {
        if (fifo) {
            ASSERT_EQ(::mkfifo(path("NAME.TXT").c_str(), 0600), 0);
        } else {
            tree.writeFile("NAME.TXT", bytes);
        }
    };
    // Four flags give sixteen runs. The unlinks at the end of each clear both names for the next,
    // and KEPT.TXT may well be missing then, so their results are not checked.
    for (bool forWriting : {false, true}) {
        for (bool wasFifo : {false, true}) {
            for (bool isFifo : {false, true}) {
                for (bool oldKept : {false, true}) {
                    SCOPED_TRACE(std::string(forWriting ? "writing, " : "reading, ") +
                                 (wasFifo ? "a FIFO then " : "a file then ") +
                                 (isFifo ? "a FIFO, " : "another file, ") +
                                 (oldKept ? "the old one kept" : "the old one removed"));
                    make(wasFifo, "old");
                    // Made only for the look itself, so the entry it returns is dropped.
                    inspected("NAME.TXT");
                    if (oldKept) {
                        // A second hard link keeps the old file in being after its first name is
                        // removed, so the new one cannot get the same inode number while it lasts.
                        ASSERT_EQ(::link(path("NAME.TXT").c_str(), path("KEPT.TXT").c_str()), 0);
                    }
                    ASSERT_EQ(::unlink(path("NAME.TXT").c_str()), 0);
                    make(isFifo, "new");
                    // A plain blocking open of a FIFO waits for the other end, which nobody opens
                    // here, so a layer that opened it that way would hang the test instead of
                    // failing it.
                    Held opened(files, forWriting ? files.openForWriting(path("NAME.TXT"))
                                                  : files.openForReading(path("NAME.TXT")));
                    if (isFifo) {
                        EXPECT_LT(opened.descriptor(), 0);
                    } else if (forWriting) {
                        ASSERT_GE(opened.descriptor(), 0);
                        writeAll(opened.descriptor(), "NE");
                        // NE over the first two bytes of new gives NEw: the new file was opened,
                        // and it was not cut.
                        EXPECT_EQ(tree.readFile("NAME.TXT"), "NEw");
                    } else {
                        ASSERT_GE(opened.descriptor(), 0);
                        EXPECT_EQ(readAll(opened.descriptor()), "new");
                    }
                    ::unlink(path("NAME.TXT").c_str());
                    ::unlink(path("KEPT.TXT").c_str());
                }
            }
        }
    }
}

// What each call answers when the host refuses it.
// The POSIX host files and shared directories together, so that one table holds the calls of both.
struct PosixHost {
    PosixFiles files;
    PosixSharedDirectory directories;
};

struct RefusalCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from the other names in the table.
    const char* name;
    // Gets the tree as an argument because the table is built once, while each test makes a tree
    // of its own; a path can be formed only when the test runs.
    std::function<HostResult(PosixHost&, const TempTree&)> call;
    int error;
};

// Supplies the entry that inspect fills and drops it, since a refusal case looks only at the
// result. listPath does the same for a listing.
HostResult inspectPath(PosixFiles& files, const std::string& path) {
    HostEntry entry;
    return files.inspect(path, entry);
}

HostResult listPath(PosixFiles& files, const std::string& path) {
    std::vector<std::string> names;
    return files.listDirectory(path, names);
}

// The table is a local static, built at the first call and kept until the process ends, so the
// reference stays valid.
const std::vector<RefusalCase>& refusalCases() {
    // In the tree: FILE.TXT, a file, and DIR, a directory.
    static const std::vector<RefusalCase> cases = {
        {"ReadMissingFile", [](auto& f, auto& t) { return f.files.openForReading(t.path("NONE")); },
         ENOENT},
        {"ReadInMissingDirectory",
         [](auto& f, auto& t) { return f.files.openForReading(t.path("NODIR/X")); }, ENOENT},
        {"ReadBelowAFile",
         [](auto& f, auto& t) { return f.files.openForReading(t.path("FILE.TXT/X")); }, ENOTDIR},
        {"WriteMissingFile",
         [](auto& f, auto& t) { return f.files.openForWriting(t.path("NONE")); }, ENOENT},
        {"CreateTakenName", [](auto& f, auto& t) { return f.files.create(t.path("FILE.TXT")); },
         EEXIST},
        {"CreateInMissingDirectory",
         [](auto& f, auto& t) { return f.files.create(t.path("NODIR/X")); }, ENOENT},
        {"CreateBelowAFile", [](auto& f, auto& t) { return f.files.create(t.path("FILE.TXT/X")); },
         ENOTDIR},
        {"AppendInMissingDirectory",
         [](auto& f, auto& t) { return f.directories.openForAppending(t.path("NODIR/X")); },
         ENOENT},
        {"InspectMissing", [](auto& f, auto& t) { return inspectPath(f.files, t.path("NONE")); },
         ENOENT},
        {"InspectBelowAFile",
         [](auto& f, auto& t) { return inspectPath(f.files, t.path("FILE.TXT/X")); }, ENOTDIR},
        {"ListMissingDirectory",
         [](auto& f, auto& t) { return listPath(f.files, t.path("NODIR")); }, ENOENT},
        {"ListAFile", [](auto& f, auto& t) { return listPath(f.files, t.path("FILE.TXT")); },
         ENOTDIR},
        {"CheckMissingDirectory",
         [](auto& f, auto& t) { return f.files.checkListable(t.path("NODIR")); }, ENOENT},
        {"CheckAFile", [](auto& f, auto& t) { return f.files.checkListable(t.path("FILE.TXT")); },
         ENOTDIR},
        {"FindMissingEntry", [](auto& f, auto& t) { return f.files.findEntry(t.path("NONE")); },
         ENOENT},
        {"FindBelowAFile", [](auto& f, auto& t) { return f.files.findEntry(t.path("FILE.TXT/X")); },
         ENOTDIR},
        {"RenameMissing",
         [](auto& f, auto& t) { return f.directories.rename(t.path("NONE"), t.path("X")); },
         ENOENT},
        {"RemoveMissing", [](auto& f, auto& t) { return f.directories.remove(t.path("NONE")); },
         ENOENT},
        {"RemoveADirectory", [](auto& f, auto& t) { return f.directories.remove(t.path("DIR")); },
         EISDIR},
        {"LockMissingDirectory",
         [](auto& f, auto& t) {
             return f.directories.lockDirectory(t.path("NODIR"), std::chrono::steady_clock::now());
         },
         ENOENT},
        {"LockAFile",
         [](auto& f, auto& t) {
             return f.directories.lockDirectory(t.path("FILE.TXT"),
                                                std::chrono::steady_clock::now());
         },
         ENOTDIR},
        {"TemporaryInMissingDirectory",
         [](auto& f, auto& t) {
             std::string made;
             return f.directories.createTemporary(t.path("NODIR"), made);
         },
         ENOENT},
        {"ReadAClosedDescriptor",
         [](auto& f, auto&) {
             // Descriptor -1 never stands for an open file, so the read is refused without a real
             // descriptor having to be closed first.
             char byte;
             return f.files.read(-1, &byte, 1);
         },
         EBADF},
    };
    return cases;
}

class PosixRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PosixRefusal, GivesTheHostsErrorNumber) {
    // This suite does not derive from PosixFilesTest, so it makes its own tree and layers.
    TempTree tree{"greldock-posix"};
    tree.writeFile("FILE.TXT", "x");
    tree.makeDirectory("DIR");
    PosixHost host;
    HostResult result = GetParam().call(host, tree);
    if (result.ok())
        host.files.close(static_cast<int>(result.value));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, GetParam().error) << hostErrorText(result.error);
    // Each of the three questions must say yes to its own error and no to the others: for
    // ReadBelowAFile, with ENOTDIR, only isNotADirectory is true.
    EXPECT_EQ(isNotFound(result.error), GetParam().error == ENOENT);
    EXPECT_EQ(isNotADirectory(result.error), GetParam().error == ENOTDIR);
    EXPECT_EQ(isAlreadyExists(result.error), GetParam().error == EEXIST);
}

// The generator names each test after its case, so a failure shows ReadMissingFile and not a bare
// index.
INSTANTIATE_TEST_SUITE_P(PosixFiles, PosixRefusal, ::testing::ValuesIn(refusalCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Root passes every permission test, so only another user sees the refusals.
TEST_F(PosixFilesTest, AReadOnlyFileRefusesWritingToAnotherUserThanRoot) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file";
    tree.writeFile("RO.TXT", "x");
    ASSERT_EQ(::chmod(path("RO.TXT").c_str(), 0444), 0);
    // Mode 0444 takes write permission from the owner as well, so even the process that made the
    // file is refused.
    EXPECT_EQ(files.openForWriting(path("RO.TXT")).error, EACCES);
}

TEST_F(PosixFilesTest, AFileOpenForWritingIsHeldExclusivelyUntilItsClose) {
    tree.writeFile("OLD.TXT", "old");
    Held opened(files, files.openForWriting(path("OLD.TXT")));
    // Opening and creating are the two ways to a writable file in this layer, and both must take
    // the lock.
    Held created(files, files.create(path("NEW.TXT")));
    ASSERT_GE(opened.descriptor(), 0);
    ASSERT_GE(created.descriptor(), 0);
    EXPECT_FALSE(anotherCanLock(path("OLD.TXT")));
    EXPECT_FALSE(anotherCanLock(path("NEW.TXT")));
    EXPECT_TRUE(opened.close().ok());
    EXPECT_TRUE(created.close().ok());
    // The same question now has the opposite answer, which shows that the false above came from
    // the lock and not from a path that would not open.
    EXPECT_TRUE(anotherCanLock(path("OLD.TXT")));
    EXPECT_TRUE(anotherCanLock(path("NEW.TXT")));
}

TEST_F(PosixFilesTest, ADirectoryLockRefusesASecondHolderWithoutWaiting) {
    tree.makeDirectory("BBS");
    Held first(files, directories.lockDirectory(path("BBS"), std::chrono::steady_clock::now()));
    ASSERT_GE(first.descriptor(), 0);
    // With the present moment as the time limit there is no time left to wait, so a held lock is
    // refused at once with EWOULDBLOCK.
    HostResult second = directories.lockDirectory(path("BBS"), std::chrono::steady_clock::now());
    EXPECT_EQ(second.error, EWOULDBLOCK);
    // The lock is on the directory itself, so a plain flock from outside the layer meets it too.
    // O_DIRECTORY makes the open fail on anything that is not a directory.
    EXPECT_FALSE(anotherCanLock(path("BBS"), O_RDONLY | O_DIRECTORY));
    EXPECT_TRUE(first.close().ok());
    Held third(files, directories.lockDirectory(path("BBS"), std::chrono::steady_clock::now()));
    EXPECT_GE(third.descriptor(), 0);
}

// A class of its own gives the shared open rule cases a suite for this layer; the tree and the
// parameter come from OpenRuleTest.
class PosixOpenRule : public testing::OpenRuleTest {};

TEST_P(PosixOpenRule, RefusesAtOnceWhatTheRunMustNotOpen) {
    const OpenRuleCase& c = GetParam();
    PosixFiles files;
    std::string path = tree.path("DIR/F");
    // The prediction is checked apart from the open, so a failure tells whether the judgement or
    // the open went wrong.
    EXPECT_EQ(openRefusalOf(path, c.forWriting), c.predicted);
    HostResult result = c.forWriting ? files.openForWriting(path) : files.openForReading(path);
    if (result.ok())
        files.close(static_cast<int>(result.value));
    // An error of 0 in the table means that the open is to succeed; result.error is read only
    // after a refusal.
    EXPECT_EQ(result.ok() ? 0 : result.error, c.error) << hostErrorText(result.error);
    // Checked in every case, so an open that reached this file and changed it would show even if
    // its result looked right.
    EXPECT_EQ(tree.readFile("PRIVATE"), "private");
}

INSTANTIATE_TEST_SUITE_P(PosixFiles, PosixOpenRule, ::testing::ValuesIn(openRuleCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// An open leaves the descriptor waiting as a file's does, so a read of a
// file is never cut short as a non-blocking one could be.
TEST_F(PosixFilesTest, AnOpenFileIsNoLongerNonBlocking) {
    tree.writeFile("FILE.TXT", "abc");
    Held reading(files, files.openForReading(path("FILE.TXT")));
    // This open takes an exclusive lock while the file is still open for reading, so it succeeds
    // only if the open for reading holds no lock of its own.
    Held writing(files, files.openForWriting(path("FILE.TXT")));
    ASSERT_GE(reading.descriptor(), 0);
    ASSERT_GE(writing.descriptor(), 0);
    EXPECT_EQ(::fcntl(reading.descriptor(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(::fcntl(writing.descriptor(), F_GETFL) & O_NONBLOCK, 0);
    // The writer's lock is still held here; flock is advisory, so it does not stop a read.
    EXPECT_EQ(readAll(reading.descriptor()), "abc");
}

// The screen log: a link that leads nowhere is followed to make its file in
// a directory of the process's alone, and refused where others may swap it.
TEST_F(PosixFilesTest, AppendingThroughALinkToNothingDependsOnWhoMayWriteTheDirectory) {
    tree.makeDirectory("OWN");
    tree.makeDirectory("OPEN");
    // chmod sets the mode exactly, while the mode given when a directory is made is narrowed by
    // the process's umask.
    ASSERT_EQ(::chmod(path("OWN").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path("OPEN").c_str(), 0777), 0);
    // A relative target counts from the directory of the link, so both targets lie in the root of
    // the tree. The two cases then differ in who may write the link's directory, not in where the
    // link leads.
    std::filesystem::create_symlink("../MADE", path("OWN/LOG"));
    std::filesystem::create_symlink("../ELSEWHERE", path("OPEN/LOG"));
    Held own(files, directories.openForAppending(path("OWN/LOG")));
    EXPECT_GE(own.descriptor(), 0);
    EXPECT_TRUE(tree.exists("MADE"));
    EXPECT_EQ(directories.openForAppending(path("OPEN/LOG")).error, EACCES);
    // The refusal has to come before the target is made; an error returned after that would leave
    // ELSEWHERE behind.
    EXPECT_FALSE(tree.exists("ELSEWHERE"));
}

TEST(PosixEnvironment, TheEnvironmentAndTheWorkingDirectoryAreTheProcesss) {
    PosixEnvironment environment;
    ScopedVariable first("GRELDOCK_POSIX_TEST_ONE", "C:\\BBS");
    ScopedVariable second("GRELDOCK_POSIX_TEST_TWO", "");
    // Starts with a stale pair, which must be gone after the call, as with the directory listing.
    std::vector<std::pair<std::string, std::string>> found = {{"left", "over"}};
    ASSERT_TRUE(environment.listEnvironment("GRELDOCK_POSIX_TEST_", found).ok());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"GRELDOCK_POSIX_TEST_ONE", "C:\\BBS"}, {"GRELDOCK_POSIX_TEST_TWO", ""}}));

    EXPECT_EQ(environment.variable("GRELDOCK_POSIX_TEST_ONE"), "C:\\BBS");
    // A variable set to nothing gives an empty text, while one that is not set gives no value at
    // all; a caller can tell the two apart.
    EXPECT_EQ(environment.variable("GRELDOCK_POSIX_TEST_TWO"), "");
    EXPECT_EQ(environment.variable("GRELDOCK_POSIX_TEST_NONE"), std::nullopt);

    EXPECT_EQ(environment.workingDirectory(), std::filesystem::current_path().string());
}

TEST(PosixEnvironment, AWorkingDirectoryLongerThanTheFirstGuessIsReadWhole) {
    TempTree tree;
    std::string deep;
    // Twelve levels of a slash and 60 letters add 732 bytes to the root, while each single name
    // stays well within the usual limit of 255 bytes.
    for (int level = 0; level < 12; ++level)
        deep += "/" + std::string(60, static_cast<char>('a' + level));
    std::filesystem::create_directories(tree.root() + deep);
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(tree.root() + deep);
    std::optional<std::string> found = PosixEnvironment().workingDirectory();
    // The working directory belongs to the whole process, so it is put back before the check;
    // otherwise later tests would start inside this tree.
    std::filesystem::current_path(before);
    // The host reports the directory with its links resolved, so the root is resolved too; a
    // temporary directory reached through a link would otherwise not compare equal.
    EXPECT_EQ(found, std::filesystem::canonical(tree.root()).string() + deep);
}

}  // namespace
}  // namespace greldock
