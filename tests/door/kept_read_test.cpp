// The configuration read once for greldock-door and its run: the second open
// reads the bytes the first read, whatever the file holds by then, and
// nothing is kept past what it is for.

#include "door/kept_read.h"

#include <gtest/gtest.h>

#include <string>

#include "real_host.h"
#include "support/faulty_files.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

std::string readAll(HostFiles& files, int descriptor) {
    std::string text;
    char block[7];
    for (HostResult got = files.read(descriptor, block, sizeof block); got.ok() && got.value > 0;
         got = files.read(descriptor, block, sizeof block))
        text.append(block, static_cast<std::size_t>(got.value));
    return text;
}

struct KeptBoard {
    TempTree tree;
    RealFiles real;
    FaultyFiles host{real};
    KeptRead files{host};

    // Opens, reads whole and closes a file, giving what it read.
    std::string readOnce(const std::string& relative) {
        HostResult opened = files.openForReading(tree.path(relative));
        EXPECT_TRUE(opened.ok());
        int descriptor = static_cast<int>(opened.value);
        std::string text = readAll(files, descriptor);
        EXPECT_TRUE(files.close(descriptor).ok());
        return text;
    }
};

TEST(KeptRead, TheSecondOpenReadsTheFirstReadsBytesWithoutTheHost) {
    KeptBoard board;
    board.tree.writeFile("GRELDOCK.CFG", "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    board.tree.writeFile("OTHER.TXT", "other");
    board.files.keepNextRead();
    EXPECT_EQ(board.readOnce("GRELDOCK.CFG"), "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    EXPECT_EQ(board.readOnce("OTHER.TXT"), "other");  // only the first file is kept
    board.tree.writeFile("GRELDOCK.CFG", "D:\\ELSEWHERE\r\n");
    EXPECT_EQ(board.readOnce("GRELDOCK.CFG"), "C:\\BBS\r\n10\r\nWELCOME.TXT\r\n");
    EXPECT_EQ(board.host.callCount(HostCall::OpenForReading), 2);
    // Once both have read it, the file is the host's again.
    EXPECT_EQ(board.readOnce("GRELDOCK.CFG"), "D:\\ELSEWHERE\r\n");
    EXPECT_EQ(board.host.openDescriptors(), 0);
}

TEST(KeptRead, AFileNotOpenedAgainOrReadTooFarIsLetGo) {
    KeptBoard board;
    board.tree.writeFile("GRELDOCK.CFG", "C:\\BBS\r\n");
    board.files.keepNextRead();
    board.readOnce("GRELDOCK.CFG");
    EXPECT_EQ(board.host.openDescriptors(), 1);
    board.files.release();
    EXPECT_EQ(board.host.openDescriptors(), 0);
    board.readOnce("GRELDOCK.CFG");
    EXPECT_EQ(board.host.callCount(HostCall::OpenForReading), 2);

    const std::string large(std::size_t{100} * 1024, 'x');
    board.tree.writeFile("LARGE.CFG", large);
    board.files.keepNextRead();
    EXPECT_EQ(board.readOnce("LARGE.CFG"), large);
    EXPECT_EQ(board.host.openDescriptors(), 0);
    EXPECT_EQ(board.readOnce("LARGE.CFG"), large);
    EXPECT_EQ(board.host.callCount(HostCall::OpenForReading), 4);
}

}  // namespace
}  // namespace greldock::testing
