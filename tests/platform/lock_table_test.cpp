#include "platform/lock_table.h"

#include <gtest/gtest.h>

namespace greldock::testing {
namespace {

// The lines of Linux's /proc/locks: holders, a waiter ("->"), an open file
// description's lock without a process, and lines that are not locks at all.
TEST(LockTable, ReadsHoldersAndWaitersAndPassesOverWhatItCannotRead) {
    const char* table =
        "1: FLOCK  ADVISORY  WRITE 4242 00:2d:131 0 EOF\n"
        "1: -> FLOCK  ADVISORY  WRITE 4343 00:2d:131 0 EOF\n"
        "2: POSIX  ADVISORY  READ 17 fd:01:9876543 0 EOF\n"
        "3: OFDLCK ADVISORY  WRITE -1 08:11:42 0 EOF\n"
        "garbage line\n"
        "4: FLOCK  ADVISORY  WRITE notanumber 00:2d:7 0 EOF\n"
        "5: FLOCK  ADVISORY  WRITE 5 00:zz:7 0 EOF";
    std::vector<LockTableEntry> entries = parseLockTable(table);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].process, 4242);
    EXPECT_FALSE(entries[0].waiting);
    EXPECT_TRUE(entries[0].isOn(0x00, 0x2d, 131));
    EXPECT_EQ(entries[1].process, 4343);
    EXPECT_TRUE(entries[1].waiting);
    EXPECT_TRUE(entries[2].isOn(0xfd, 0x01, 9876543));
    EXPECT_FALSE(entries[2].isOn(0xfd, 0x01, 9876544));
    EXPECT_EQ(entries[3].process, -1);
    EXPECT_TRUE(entries[3].isOn(0x08, 0x11, 42));
}

}  // namespace
}  // namespace greldock::testing
