/*
 * Drives a ChannelTable, the table of numbered file channels, against scratch files on a real file
 * system and checks both the bytes and the failure numbers that come out. The fixtures share three
 * objects: the scratch tree, a host file layer that counts calls and injects faults, and the
 * channel table that works on that layer. A typical test prepares files through the tree, opens
 * and uses channels by DOS name, then reads the result back through the tree, past the counting
 * layer. Data moves in blocks of 512 bytes, so the lengths used here are picked around that size.
 * The last group of tests runs on a fixture whose output goes to a replacement file that takes the
 * old one's place at the close.
 */
#include "textio/channel_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_channels.h"

namespace greldock {
namespace {

// Inside namespace greldock the name testing finds greldock::testing before GoogleTest's own
// ::testing, so the base class is the project's fixture. It supplies channels, files and tree.
class Channels : public testing::ScratchChannels {
  protected:
    // Gives the number of the Failure the operation raises. An operation that raises none is
    // recorded as a test failure, and the value returned then merely satisfies the return type.
    // Exceptions of other types pass through to GoogleTest.
    FailureNumber failureOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const Failure& failure) {
            return failure.number();
        }
        ADD_FAILURE() << "no failure";
        return FailureNumber::IllegalFunctionCall;
    }

    // Reads from the channel's present position until readByte gives no byte, which happens at the
    // end of the file or at a byte 26. A Failure raised on the way is passed on to the test.
    std::string readAll(int number) {
        std::string bytes;
        while (std::optional<unsigned char> byte = channels.readByte(number)) bytes += char(*byte);
        return bytes;
    }
};

// The channel counts what it delivers, so that a reader of a record can say
// where in the file each field lay.
TEST_F(Channels, AnInputChannelKnowsTheFileOffsetOfItsNextByte) {
    // The byte 26 and the "b" are separate literals because b is a hex digit and would be taken
    // into the escape.
    tree.writeFile("IN.TXT", std::string(600, 'a') + "\x1A" + "b");
    channels.openChannel("in.txt", 1, OpenMode::Input);
    EXPECT_EQ(channels.find(1)->offset(), 0u);
    channels.readByte(1);
    channels.readByte(1);
    channels.unreadByte(1);
    EXPECT_EQ(channels.find(1)->offset(), 1u);
    // After two reads and one step back the offset is 1, so 511 bytes of the first 512-byte block
    // are still buffered. Consuming them brings the offset to 512 without touching the next block.
    channels.consumeInput(1, channels.bufferedInput(1).size());
    EXPECT_EQ(channels.find(1)->offset(), 512u);
    // 600 - 512 leaves 88 bytes before the byte 26. That end mark is not counted as delivered, so
    // the offset stops at 600.
    EXPECT_EQ(readAll(1), std::string(88, 'a'));
    EXPECT_EQ(channels.find(1)->offset(), 600u);
}

// A table without a host reads bytes held in memory as it reads a file.
TEST(ChannelsOnBytes, ReadBytesInMemoryAsAFileAndOpenNoHostFile) {
    ChannelTable channels;
    std::string bytes = std::string(700, 'a') + "\x1A" + "b";
    channels.openBytes(bytes, 2);
    // The loop should stop at the byte 26 after 700 bytes, so the "b" behind it must not appear.
    std::string read;
    while (std::optional<unsigned char> byte = channels.readByte(2)) read += char(*byte);
    EXPECT_EQ(read, std::string(700, 'a'));
    EXPECT_TRUE(channels.find(2)->atEnd);
    EXPECT_EQ(channels.find(2)->mode, OpenMode::Input);

    // Channel 2 is still open here, which makes the first case a number in use. The next two lie
    // just outside the range 1 to 255, and the last asks for a host file from a table that has no
    // drives.
    for (auto [open, failure] : std::vector<std::pair<std::function<void()>, FailureNumber>>{
             {[&] { channels.openBytes("x", 2); }, FailureNumber::FileAlreadyOpen},
             {[&] { channels.openBytes("x", 0); }, FailureNumber::BadFileNameOrNumber},
             {[&] { channels.openBytes("x", 256); }, FailureNumber::BadFileNameOrNumber},
             {[&] { channels.openChannel("C:\\IN.TXT", 3, OpenMode::Input); },
              FailureNumber::DeviceUnavailable}}) {
        try {
            open();
            ADD_FAILURE() << "opened";
        } catch (const Failure& raised) {
            EXPECT_EQ(raised.number(), failure);
        }
    }
    channels.closeChannel(2);
    EXPECT_EQ(channels.find(2), nullptr);
}

TEST_F(Channels, OutputKeepsTheOldBytesUntilTheFirstFlushAndNeverAppends) {
    tree.writeFile("NOTICE.BBS", std::string(1000, 'o'));
    channels.openChannel("notice.bbs", 3, OpenMode::Output);
    // Exactly 512 bytes fill the buffer without pushing it out, so the old 1000 bytes are still
    // there. The next byte forces the flush, which also cuts the file: 512 bytes remain and not
    // 1000 with the first half overwritten.
    channels.writeText(3, std::string(512, 'n'));
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), std::string(1000, 'o'));
    channels.writeText(3, "x");
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), std::string(512, 'n'));
    channels.closeChannel(3);
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), std::string(512, 'n') + "x");
}

TEST_F(Channels, OutputClosedUnwrittenLeavesAnEmptyFileOrCreatesOneWithTheDosName) {
    tree.writeFile("OLD.TXT", std::string(1000, 'o'));
    channels.openChannel("old.txt", 1, OpenMode::Output);
    // The callback receives the failures met while closing, so calling it at all fails the test.
    channels.closeAllChannels([](const Failure&) { FAIL(); });
    EXPECT_EQ(tree.readFile("OLD.TXT"), "");

    // The existing lower-case directory is matched whatever its case, while the file created in it
    // gets the upper-case DOS spelling.
    tree.makeDirectory("display");
    channels.openChannel("display\\new.bbs", 2, OpenMode::Output);
    channels.closeChannel(2);
    EXPECT_EQ(tree.readFile("display/NEW.BBS"), "");
}

TEST_F(Channels, ALongPieceAfterAFullBufferGoesOutInOneDirectWrite) {
    channels.openChannel("out.txt", 1, OpenMode::Output);
    channels.writeText(1, std::string(512, 'a'));
    EXPECT_EQ(files.callCount(HostCall::Write), 0);
    // The buffer is full, so its 512 bytes go out first and the 1000 new ones follow in a write of
    // their own, not cut into blocks. That makes two host calls.
    channels.writeText(1, std::string(1000, 'b'));
    EXPECT_EQ(files.callCount(HostCall::Write), 2);
    // 511 bytes fit in the emptied buffer and wait there, so the third write comes from the close.
    channels.writeText(1, std::string(511, 'c'));
    channels.closeChannel(1);
    EXPECT_EQ(files.callCount(HostCall::Write), 3);
    EXPECT_EQ(tree.readFile("OUT.TXT"),
              std::string(512, 'a') + std::string(1000, 'b') + std::string(511, 'c'));
}

TEST_F(Channels, LinesAreWrittenUnbrokenWithCrLf) {
    channels.openChannel("out.txt", 1, OpenMode::Output);
    channels.writeText(1, std::string(300, 'x'));
    channels.endLine(1);
    channels.writeText(1, "");
    channels.endLine(1);
    // The explicit length of 5 counts a, byte 26, CR, LF and b. On output a byte 26 is an ordinary
    // byte and a CR LF inside the text is passed on unchanged.
    channels.writeText(1, std::string("a\x1a\r\nb", 5));
    channels.closeChannel(1);
    EXPECT_EQ(tree.readFile("OUT.TXT"), std::string(300, 'x') + "\r\n\r\na\x1a\r\nb");
}

TEST_F(Channels, AByte26EndsTheFileForEveryLaterRead) {
    // The literal is split after \x1a because c and d are hex digits and would otherwise belong to
    // the escape. The 5 bytes are a, b, byte 26, c and d.
    tree.writeFile("IN.TXT", std::string("ab\x1a"
                                         "cd",
                                         5));
    channels.openChannel("in.txt", 1, OpenMode::Input);
    EXPECT_EQ(readAll(1), "ab");
    EXPECT_FALSE(channels.readByte(1));
    // A single host read shows that the end is remembered: asking again after the byte 26 does not
    // go back to the file.
    EXPECT_EQ(files.callCount(HostCall::Read), 1);
}

TEST_F(Channels, ReadingRefillsAcrossBlocksAndStepsBackOneByte) {
    std::string content;
    // The repeating alphabet makes a lost, doubled or swapped block visible, which a run of one
    // letter would hide.
    for (int i = 0; i < 1500; ++i) content += char('a' + i % 26);
    tree.writeFile("IN.TXT", content);
    channels.openChannel("in.txt", 1, OpenMode::Input);
    std::string first = std::string(1, char(*channels.readByte(1)));
    channels.unreadByte(1);
    EXPECT_EQ(readAll(1), content);
    EXPECT_EQ(first, content.substr(0, 1));
    // 1500 bytes come as 512, 512 and 476, and a fourth read that returns nothing tells the end.
    EXPECT_EQ(files.callCount(HostCall::Read), 4);  // three blocks and the empty read at the end
}

TEST_F(Channels, OneFileUnderEverySpellingIsAlreadyOpen) {
    tree.writeFile("BBS/TRIBBS.SYS", "x");
    // The link gives the file a second name that differs in more than case, so comparing path
    // names alone would not notice that both lead to one file.
    ASSERT_EQ(symlink(tree.path("BBS/TRIBBS.SYS").c_str(), tree.path("ALIAS.SYS").c_str()), 0);
    channels.openChannel("C:\\BBS\\TRIBBS.SYS", 1, OpenMode::Input);
    channels.openChannel("bbs\\tribbs.sys", 2, OpenMode::Input);  // two readers are fine
    EXPECT_EQ(failureOf([&] { channels.openChannel("bbs/Tribbs.sys", 3, OpenMode::Output); }),
              FailureNumber::FileAlreadyOpen);
    EXPECT_EQ(failureOf([&] { channels.openChannel("alias.sys", 3, OpenMode::Output); }),
              FailureNumber::FileAlreadyOpen);
    // Here the file is a new one but channel 1 is in use, which is reported with the same failure
    // number.
    EXPECT_EQ(failureOf([&] { channels.openChannel("other.txt", 1, OpenMode::Output); }),
              FailureNumber::FileAlreadyOpen);

    channels.openChannel("out.txt", 4, OpenMode::Output);
    EXPECT_EQ(failureOf([&] { channels.openChannel("OUT.TXT", 5, OpenMode::Input); }),
              FailureNumber::FileAlreadyOpen);
    EXPECT_EQ(failureOf([&] { channels.openChannel("C:\\out.txt", 5, OpenMode::Output); }),
              FailureNumber::FileAlreadyOpen);
    // A refused Input open let go of the file it had opened to look at it.
    EXPECT_EQ(files.openDescriptors(), 3);
}

TEST_F(Channels, DosNamesMatchHostEntriesIgnoringCase) {
    tree.writeFile("Bbs/Tribbs.Sys", "mixed");
    channels.openChannel("C:\\BBS\\TRIBBS.SYS", 1, OpenMode::Input);
    EXPECT_EQ(readAll(1), "mixed");

    tree.writeFile("two/name.txt", "lower");
    tree.writeFile("two/Name.txt", "first in byte order");
    // NAME.TXT itself does not exist yet, so the two other spellings compete. Name.txt wins
    // because N (0x4E) sorts before n (0x6E).
    channels.openChannel("two\\name.txt", 2, OpenMode::Input);
    EXPECT_EQ(readAll(2), "first in byte order");
    // Once the exact upper-case spelling exists it goes before the others, although the earlier
    // opens chose Name.txt.
    tree.writeFile("two/NAME.TXT", "exact");
    channels.openChannel("two\\name.txt", 3, OpenMode::Input);
    EXPECT_EQ(readAll(3), "exact");

    // An existing file keeps its spelling when it is written.
    channels.openChannel("two\\name.txt", 4, OpenMode::Input);
    // The channels still reading must go first, since opening one of their files for Output would
    // be refused as already open.
    channels.closeAllChannels([](const Failure&) { FAIL(); });
    channels.openChannel("bbs\\tribbs.sys", 1, OpenMode::Output);
    channels.writeText(1, "new");
    channels.closeChannel(1);
    EXPECT_EQ(tree.readFile("Bbs/Tribbs.Sys"), "new");
}

TEST_F(Channels, OpenChecksTheirArgumentsInOrder) {
    tree.writeFile("A.TXT", "a");
    struct Case {
        std::string path;
        int number;
        OpenMode mode;
        FailureNumber failure;
    };
    // Channel 7 stays open through the loop so that one case can ask for a number in use.
    channels.openChannel("a.txt", 7, OpenMode::Input);
    // Where two things are wrong, the expected number tells which check comes first. With channel
    // number 0, a<b gives BadFileName and q:x gives DeviceUnavailable, so the name and the drive
    // are judged before the zero, which a valid name then brings out.
    for (const Case& c : {
             Case{"a.txt", 256, OpenMode::Input, FailureNumber::BadFileNameOrNumber},
             Case{"", 1, OpenMode::Input, FailureNumber::BadFileNameOrNumber},
             Case{"a<b", 0, OpenMode::Input, FailureNumber::BadFileName},
             Case{"q:x", 0, OpenMode::Input, FailureNumber::DeviceUnavailable},
             Case{"a.txt", 0, OpenMode::Input, FailureNumber::BadFileNameOrNumber},
             Case{"b.txt", 7, OpenMode::Output, FailureNumber::FileAlreadyOpen},
             Case{"missing.txt", 1, OpenMode::Input, FailureNumber::FileNotFound},
             Case{"nodir\\x.txt", 1, OpenMode::Input, FailureNumber::PathNotFound},
             Case{"nodir\\x.txt", 1, OpenMode::Output, FailureNumber::PathNotFound},
             Case{"a.txt\\x.txt", 1, OpenMode::Output, FailureNumber::PathNotFound},
         }) {
        EXPECT_EQ(failureOf([&] { channels.openChannel(c.path, c.number, c.mode); }), c.failure)
            << c.path << " on " << c.number;
    }
    // None of the refused opens may leave a channel behind, so the one opened before the loop is
    // all that is listed.
    EXPECT_EQ(channels.openNumbers(), std::vector<int>{7});
}

TEST_F(Channels, ReadOnlyFilesAndDirectoriesAreRefusedAsAccessErrors) {
    tree.writeFile("RO.TXT", "keep");
    chmod(tree.path("RO.TXT").c_str(), 0444);
    tree.makeDirectory("DIR");
    EXPECT_EQ(failureOf([&] { channels.openChannel("ro.txt", 1, OpenMode::Output); }),
              FailureNumber::PathFileAccessError);
    EXPECT_EQ(failureOf([&] { channels.openChannel("dir", 1, OpenMode::Input); }),
              FailureNumber::PathFileAccessError);
    EXPECT_EQ(failureOf([&] { channels.openChannel("dir", 1, OpenMode::Output); }),
              FailureNumber::PathFileAccessError);
    // The refusals, that of the directory opened for Input among them, must give back any
    // descriptor taken on the way.
    EXPECT_EQ(files.openDescriptors(), 0);

    // A file created read-only (here by the process's umask) is refused as well
    // once it exists, and stays, empty.
    mode_t umaskBefore = umask(0222);
    // The result is kept and compared later so that the umask, which belongs to the whole process,
    // is put back first.
    FailureNumber createdReadOnly =
        failureOf([&] { channels.openChannel("new.txt", 1, OpenMode::Output); });
    umask(umaskBefore);
    EXPECT_EQ(createdReadOnly, FailureNumber::PathFileAccessError);
    EXPECT_EQ(tree.readFile("NEW.TXT"), "");
    EXPECT_EQ(files.openDescriptors(), 0);

    // The missing write bits matter for Output only; the same file opens for Input.
    channels.openChannel("ro.txt", 1, OpenMode::Input);
    EXPECT_EQ(readAll(1), "keep");
}

// Directories are read once per run; a miss that would fail the open reads the
// directory again, so a file another node made meanwhile is still found. A
// name of few letters (BBS, the display files) is looked for spelling by
// spelling instead, so only bbs/ is read.
TEST_F(Channels, EachDirectoryIsReadOnceAndAMissReadsItAgain) {
    tree.writeFile("bbs/tribbs.sys", "drop");
    tree.writeFile("bbs/welcome.txt", "template");
    tree.makeDirectory("bbs/display");
    channels.openChannel("C:\\BBS\\TRIBBS.SYS", 1, OpenMode::Input);
    channels.openChannel("C:\\BBS\\WELCOME.TXT", 2, OpenMode::Input);
    channels.openChannel("C:\\BBS\\DISPLAY\\1.BBS", 3, OpenMode::Output);
    channels.openChannel("C:\\BBS\\DISPLAY\\57.BBS", 4, OpenMode::Output);
    // TRIBBS.SYS and WELCOME.TXT are both answered from one listing of bbs/, and the two display
    // files add none.
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 1);
    EXPECT_EQ(readAll(2), "template");

    // This file appears after bbs/ was listed, so the remembered listing misses it and a second
    // one has to be made before the open can succeed.
    tree.writeFile("bbs/late.txt", "late");
    channels.openChannel("C:\\BBS\\LATE.TXT", 5, OpenMode::Input);
    EXPECT_EQ(readAll(5), "late");
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 2);

    // The files the run created are found under their DOS names.
    channels.writeText(3, "notice");
    channels.closeAllChannels([](const Failure&) { FAIL(); });
    channels.openChannel("bbs\\display\\1.bbs", 3, OpenMode::Input);
    EXPECT_EQ(readAll(3), "notice");
    // Channel 4 was never written to, yet its file exists, under the upper-case name in the
    // lower-case directory.
    EXPECT_TRUE(tree.exists("bbs/display/57.BBS"));
    // The count is still 2: reopening 1.BBS, which this run created itself, costs no further
    // listing.
    EXPECT_EQ(files.callCount(HostCall::ListDirectory), 2);
}

// Another node's run creates the notice file between this run's look at the
// exact spelling and its search for the other spellings: the file it finds is opened.
TEST_F(Channels, AFileAnotherRunCreatesDuringTheLookUpIsOpened) {
    tree.makeDirectory("BBS/DISPLAY");
    for (OpenMode mode : {OpenMode::Output, OpenMode::Input}) {
        std::remove(tree.path("BBS/DISPLAY/1.BBS").c_str());
        // The observer plays the other run: it makes the file at the first search call, after the
        // exact spelling was already looked for. Its write goes through the tree and not through
        // files, so it does not set off the observer again.
        files.observeCalls([&](HostCall kind, int, int) {
            bool searching = kind == HostCall::ListDirectory || kind == HostCall::FindEntry;
            if (searching && !tree.exists("BBS/DISPLAY/1.BBS"))
                tree.writeFile("BBS/DISPLAY/1.BBS", "another run's notice");
        });
        // New tables for each mode keep what an earlier round learned about the directory from
        // answering the look-up.
        DriveTable freshDrives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
        ChannelTable fresh{files, freshDrives};
        fresh.openChannel("C:\\BBS\\DISPLAY\\1.BBS", 3, mode);
        EXPECT_NE(fresh.find(3), nullptr);
        fresh.closeAllChannels([](const Failure&) { FAIL(); });
        files.observeCalls(nullptr);
    }
}

TEST_F(Channels, WritesAndLineEndsCheckTheChannel) {
    tree.writeFile("IN.TXT", "x");
    channels.openChannel("in.txt", 1, OpenMode::Input);
    // 0, 256 and -1 are no channel numbers at all, while 2 is a proper number that is not open;
    // they get the same failure.
    for (int number : {0, 2, 256, -1}) {
        EXPECT_EQ(failureOf([&] { channels.writeText(number, "x"); }),
                  FailureNumber::BadFileNameOrNumber);
        EXPECT_EQ(failureOf([&] { channels.endLine(number); }), FailureNumber::BadFileNameOrNumber);
    }
    EXPECT_EQ(failureOf([&] { channels.writeText(1, "x"); }), FailureNumber::BadFileMode);
    EXPECT_EQ(failureOf([&] { channels.endLine(1); }), FailureNumber::BadFileMode);
    channels.closeChannel(9);  // never opened: nothing happens
    channels.closeChannel(1);
    channels.closeChannel(1);
    EXPECT_TRUE(channels.openNumbers().empty());
}

// Each refusal the host can give, and what it leaves behind.
TEST_F(Channels, AFullDiskInAWriteClosesTheChannelAndKeepsWhatReachedTheDisk) {
    tree.writeFile("OUT.TXT", "old content");
    channels.openChannel("out.txt", 1, OpenMode::Output);
    // The first host write takes 100 of its 512 bytes. The writeText below merely fills the
    // buffer, so the shortage shows at the following one, when the buffer must go out.
    files.shortenWrite(1, 100);
    channels.writeText(1, std::string(512, 'a'));
    EXPECT_EQ(failureOf([&] { channels.writeText(1, "b"); }), FailureNumber::DiskFull);
    EXPECT_EQ(channels.find(1), nullptr);
    EXPECT_EQ(files.openDescriptors(), 0);
    // The failed write has already closed the channel, and closing it again must do nothing.
    channels.closeChannel(1);
    EXPECT_EQ(tree.readFile("OUT.TXT"), std::string(100, 'a'));
}

TEST_F(Channels, WriteErrorsMapToTheirFailures) {
    struct Case {
        int error;
        FailureNumber failure;
        bool channelStaysOpen;
    };
    // The three errors that mean no room close the channel, while the others leave it open for
    // more output.
    for (const Case& c :
         {Case{ENOSPC, FailureNumber::DiskFull, false},
          Case{EDQUOT, FailureNumber::DiskFull, false}, Case{EFBIG, FailureNumber::DiskFull, false},
          Case{EACCES, FailureNumber::PathFileAccessError, true},
          Case{EROFS, FailureNumber::PermissionDenied, true},
          Case{EIO, FailureNumber::DeviceIoError, true}}) {
        // The call numbers given to failCall count from the last reset, so each case starts from
        // zero and can fail its own first write.
        files.clearFaults();
        files.resetCounts();
        channels.openChannel("out.txt", 1, OpenMode::Output);
        files.failCall(HostCall::Write, 1, c.error);
        channels.writeText(1, std::string(512, 'a'));
        EXPECT_EQ(failureOf([&] { channels.writeText(1, "b"); }), c.failure) << c.error;
        EXPECT_EQ(channels.find(1) != nullptr, c.channelStaysOpen) << c.error;
        // The waiting bytes and the byte at hand are gone either way; what follows is kept.
        if (c.channelStaysOpen) {
            // The file must hold just this text: the 512 waiting bytes and the "b" of the failed
            // call may not turn up later. The close also frees number 1 for the next case.
            channels.writeText(1, "after");
            channels.closeChannel(1);
            EXPECT_EQ(tree.readFile("OUT.TXT"), "after") << c.error;
        }
    }
}

TEST_F(Channels, AFailedCutStaysPendingSoOldBytesNeverShowBehindNewOnes) {
    tree.writeFile("OUT.TXT", std::string(2000, 'o'));
    channels.openChannel("out.txt", 1, OpenMode::Output);
    // Only the first cut fails. It comes before the first write, so the 512 new bytes do not reach
    // the file, and the close then carries out the cut still owed and leaves the file empty.
    files.failCall(HostCall::Truncate, 1, EIO);
    channels.writeText(1, std::string(512, 'a'));
    EXPECT_EQ(failureOf([&] { channels.writeText(1, "b"); }), FailureNumber::DeviceIoError);
    channels.closeChannel(1);
    EXPECT_EQ(tree.readFile("OUT.TXT"), "");
}

TEST_F(Channels, RefusalsWhileClosingStillCloseTheChannel) {
    channels.openChannel("a.txt", 1, OpenMode::Output);
    channels.writeText(1, "a");
    // The single byte is still buffered, so the refusal strikes during the close.
    files.failCall(HostCall::Write, 1, EACCES);
    EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), FailureNumber::PathFileAccessError);
    EXPECT_EQ(channels.find(1), nullptr);

    channels.openChannel("b.txt", 2, OpenMode::Output);
    // Earlier closes have been counted already, so the fault is set on the next one, whatever its
    // number.
    files.failCall(HostCall::Close, files.callCount(HostCall::Close) + 1, EBUSY);
    EXPECT_EQ(failureOf([&] { channels.closeChannel(2); }), FailureNumber::PermissionDenied);
    EXPECT_EQ(channels.find(2), nullptr);
    EXPECT_EQ(files.openDescriptors(), 0);
}

TEST_F(Channels, CloseAllReportsEachFailureInOpeningOrderAndClosesEverything) {
    // The opening order 3, 1, 2 differs from the numeric order, so the order of the reports tells
    // the two apart.
    for (int number : {3, 1, 2}) {
        channels.openChannel("f" + std::to_string(number) + ".txt", number, OpenMode::Output);
        channels.writeText(number, "x");
    }
    // Closing makes one write per channel: the first, for channel 3, takes no bytes and counts as
    // a full disk, the second, for channel 1, succeeds, and the third, for channel 2, is refused.
    // One failure must not stop the remaining closes.
    files.shortenWrite(1, 0);
    files.failCall(HostCall::Write, 3, EROFS);
    std::vector<FailureNumber> reported;
    channels.closeAllChannels(
        [&](const Failure& failure) { reported.push_back(failure.number()); });
    EXPECT_EQ(reported, (std::vector<FailureNumber>{FailureNumber::DiskFull,
                                                    FailureNumber::PermissionDenied}));
    EXPECT_TRUE(channels.openNumbers().empty());
    EXPECT_EQ(files.openDescriptors(), 0);
    EXPECT_EQ(tree.readFile("F1.TXT"), "x");
}

TEST_F(Channels, OpenAndReadRefusalsMapToTheirFailures) {
    tree.writeFile("IN.TXT", "abc");
    files.failCall(HostCall::OpenForReading, 1, EMFILE);
    EXPECT_EQ(failureOf([&] { channels.openChannel("in.txt", 1, OpenMode::Input); }),
              FailureNumber::TooManyFiles);
    // ENOSPC while creating a file gives TooManyFiles, unlike ENOSPC in a write, which gives
    // DiskFull.
    files.failCall(HostCall::Create, 1, ENOSPC);
    EXPECT_EQ(failureOf([&] { channels.openChannel("new.txt", 1, OpenMode::Output); }),
              FailureNumber::TooManyFiles);
    // The refused attempt above was Create call 1, so this one is number 2.
    files.failCall(HostCall::Create, 2, EACCES);
    EXPECT_EQ(failureOf([&] { channels.openChannel("new.txt", 1, OpenMode::Output); }),
              FailureNumber::PathFileAccessError);
    files.failCall(HostCall::OpenForWriting, 1, ETXTBSY);
    EXPECT_EQ(failureOf([&] { channels.openChannel("in.txt", 1, OpenMode::Output); }),
              FailureNumber::PermissionDenied);
    files.failCall(HostCall::Inspect, files.callCount(HostCall::Inspect) + 1, EACCES);
    EXPECT_EQ(failureOf([&] { channels.openChannel("in.txt", 1, OpenMode::Input); }),
              FailureNumber::PathFileAccessError);

    channels.openChannel("in.txt", 1, OpenMode::Input);
    // Opening does not read, so the first Read call belongs to the readByte below. The fault hits
    // that call alone, and the next read starts from the file's first byte.
    files.failCall(HostCall::Read, 1, EIO);
    EXPECT_EQ(failureOf([&] { channels.readByte(1); }), FailureNumber::DeviceIoError);
    EXPECT_EQ(readAll(1), "abc");  // the channel stays open and reading goes on
}

// Where the host can, an Output channel writes a new file that takes the old
// one's place at the close: a run killed at any moment leaves the old file or
// the whole new one, never a part.
class ReplacedChannels : public testing::ReplacingScratchChannels {
  protected:
    // Closes a channel and gives the failure number, or none when the close succeeds. Unlike
    // failureOf it accepts both outcomes, since the cases below expect either.
    std::optional<FailureNumber> failureOfClose(int number) {
        try {
            channels.closeChannel(number);
        } catch (const Failure& failure) {
            return failure.number();
        }
        return std::nullopt;
    }
};

TEST_F(ReplacedChannels, KeepTheOldFileWholeUntilTheCloseThenPutTheNewOneInItsPlace) {
    namespace fs = std::filesystem;
    tree.writeFile("NOTICE.BBS", std::string(1000, 'o'));
    fs::permissions(tree.path("NOTICE.BBS"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    channels.openChannel("notice.bbs", 3, OpenMode::Output);
    // 1500 bytes are more than the buffer holds, so some have gone out before the close, yet the
    // old file must not show them.
    channels.writeText(3, std::string(1500, 'n'));
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), std::string(1000, 'o'));
    EXPECT_EQ(failureOfClose(3), std::nullopt);
    EXPECT_EQ(tree.readFile("NOTICE.BBS"), std::string(1500, 'n'));
    // The replacement is a new file, so the old one's permissions have to be carried over to it.
    // The listing below shows that no helper file stays behind.
    EXPECT_EQ(fs::status(tree.path("NOTICE.BBS")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(tree.listAll(), std::vector<std::string>{"NOTICE.BBS"});
    EXPECT_EQ(files.openDescriptors(), 0);
}

TEST_F(ReplacedChannels, EachRefusalOfTheNewFileLeavesTheOldFileOrWritesInPlace) {
    const std::string old(1000, 'o');
    // 600 bytes go out as a first write of 512 and a second of the remaining 88, so a fault on
    // write 1 or 2 picks the block it hits.
    const std::string written(600, 'n');
    struct Case {
        const char* name;
        HostCall call;
        int nth;
        int error;  // 0 for a short write
        std::optional<FailureNumber> failure;
        // The whole content expected in OUT.TXT afterwards: the old bytes, the 600 new ones, or
        // the 512 that were taken before the disk was full.
        std::string after;
    };
    for (const Case& c : std::vector<Case>{
             // No new file: the old one is cut and written in place.
             {"replacement refused", HostCall::OpenReplacement, 1, EIO, std::nullopt, written},
             {"commit refused", HostCall::CommitReplacement, 1, EIO, FailureNumber::DeviceIoError,
              old},
             // The disk may have room where the old bytes stand.
             {"first write finds no room", HostCall::Write, 1, ENOSPC, std::nullopt, written},
             {"first write short", HostCall::Write, 1, 0, std::nullopt, written},
             // What the disk took replaces the old file, as a cut file would hold it.
             {"second write finds no room", HostCall::Write, 2, ENOSPC, FailureNumber::DiskFull,
              std::string(512, 'n')},
         }) {
        SCOPED_TRACE(c.name);
        tree.writeFile("OUT.TXT", old);
        files.clearFaults();
        if (c.error == 0)
            files.shortenWrite(c.nth, 100);
        else
            files.failCall(c.call, c.nth, c.error);
        // The counts restart after the faults are set and before the open, so that nth counts from
        // the first call of this case.
        files.resetCounts();
        channels.openChannel("out.txt", 1, OpenMode::Output);
        std::optional<FailureNumber> failure;
        try {
            channels.writeText(1, written);
            failure = failureOfClose(1);
        } catch (const Failure& raised) {
            // The failure may come from the write or from the close, and both paths end in the
            // same checks. Closing here does nothing if the failure has already closed the
            // channel.
            failure = raised.number();
            channels.closeChannel(1);
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(tree.readFile("OUT.TXT"), c.after);
        EXPECT_EQ(tree.listAll(), std::vector<std::string>{"OUT.TXT"});
        EXPECT_EQ(files.openDescriptors(), 0);
        EXPECT_TRUE(channels.openNumbers().empty());
    }
}

// A new file would leave the link, or the file's other name, on the old file.
TEST_F(ReplacedChannels, AFileReachedThroughALinkOrUnderTwoNamesIsWrittenInPlace) {
    namespace fs = std::filesystem;
    tree.writeFile("TARGET.TXT", "old");
    fs::create_symlink(tree.path("TARGET.TXT"), tree.path("LINK.TXT"));
    // The hard link shares the target's data, so it shows the new bytes only if that same file was
    // written; a replacement would leave it with the old text.
    fs::create_hard_link(tree.path("TARGET.TXT"), tree.path("OTHER.TXT"));
    channels.openChannel("link.txt", 1, OpenMode::Output);
    channels.writeText(1, std::string(600, 'n'));
    channels.closeChannel(1);
    // The link must still be a link, not a regular file put in its place.
    EXPECT_TRUE(fs::is_symlink(tree.path("LINK.TXT")));
    EXPECT_EQ(tree.readFile("TARGET.TXT"), std::string(600, 'n'));
    EXPECT_EQ(tree.readFile("OTHER.TXT"), std::string(600, 'n'));
}

}  // namespace
}  // namespace greldock
