#include "platform/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "real_host.h"

namespace greldock {
namespace {

TEST(HostError, OnlyAnEntryThatExistsAlreadyIsAlreadyExists) {
    EXPECT_TRUE(isAlreadyExists(EEXIST));
    for (int other : {0, ENOENT, EACCES, EISDIR, ENOTEMPTY}) {
        EXPECT_FALSE(isAlreadyExists(other)) << other;
    }
}

// Each host's own words: its C library's on POSIX; on Windows the system's
// messages (whose wording differs between Windows and Wine), never the C
// library's, and without the full stop, since a message goes on after them.
TEST(HostError, TextIsTheHostsWording) {
    if (!testing::hostIsWindows) {
        EXPECT_EQ(hostErrorText(ENOENT), "No such file or directory");
        EXPECT_EQ(hostErrorText(EACCES), "Permission denied");
        EXPECT_EQ(hostErrorText(ENOTDIR), "Not a directory");
        EXPECT_EQ(hostErrorText(driveNotReadyError), "Drive not ready");
        return;
    }
    for (int error : {ENOENT, EACCES, ENOTDIR, driveNotReadyError, driveMissingError}) {
        std::string text = hostErrorText(error);
        ASSERT_FALSE(text.empty()) << error;
        EXPECT_NE(text, std::strerror(error)) << error;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
    }
    EXPECT_NE(hostErrorText(ENOENT), hostErrorText(EACCES));
    // A directory opened as a file: Windows says "access denied", which would
    // send a sysop to the permissions.
    EXPECT_EQ(hostErrorText(EISDIR), std::strerror(EISDIR));
}

}  // namespace
}  // namespace greldock
