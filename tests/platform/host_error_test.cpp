#include "platform/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace greldock {
namespace {

TEST(HostError, OnlyAnEntryThatExistsAlreadyIsAlreadyExists) {
    EXPECT_TRUE(isAlreadyExists(EEXIST));
    for (int other : {0, ENOENT, EACCES, EISDIR, ENOTEMPTY}) {
        EXPECT_FALSE(isAlreadyExists(other)) << other;
    }
}

TEST(HostError, TextIsTheHostsWording) {
    EXPECT_EQ(hostErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(hostErrorText(EACCES), "Permission denied");
}

}  // namespace
}  // namespace greldock
