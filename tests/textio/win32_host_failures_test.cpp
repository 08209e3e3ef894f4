// The Windows layer's refusals, on a real scratch directory and as bare
// Windows errors, each as the failure of the stage it happens at.

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

#include "platform/host_error.h"
#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"
#include "support/temp_tree.h"
#include "textio/host_failures.h"

namespace greldock {
namespace {

using testing::TempTree;

TEST(Win32Files, RefusalsBecomeTheFailuresOfTheirStage) {
    TempTree tree;
    Win32Files files;
    tree.writeFile("LOCKED.BBS", "x");
    SetFileAttributesW(wideFromUtf8(tree.path("LOCKED.BBS")).c_str(), FILE_ATTRIBUTE_READONLY);
    HostEntry entry;
    ASSERT_TRUE(files.inspect(tree.path("LOCKED.BBS"), entry).ok());
    EXPECT_TRUE(entry.readOnly);

    struct Case {
        const char* what;
        HostResult result;
        HostStage stage;
        FailureNumber failure;
    };
    const Case cases[] = {
        {"a missing file", files.openForReading(tree.path("MISSING.TXT")),
         HostStage::LookUpLastName, FailureNumber::FileNotFound},
        {"a missing directory", files.openForReading(tree.path("NONE/MISSING.TXT")),
         HostStage::LookUpDirectory, FailureNumber::PathNotFound},
        {"a read-only file for output", files.openForWriting(tree.path("LOCKED.BBS")),
         HostStage::LookUpLastName, FailureNumber::PathFileAccessError},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok()) << c.what;
        EXPECT_EQ(failureForHostError(c.stage, c.result.error), c.failure) << c.what;
    }
    SetFileAttributesW(wideFromUtf8(tree.path("LOCKED.BBS")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Each Windows error the layer can meet, through the seam's error number, as
// the failure of the stage it happens at.
TEST(Win32Errors, EachWindowsErrorBecomesItsFailure) {
    struct Case {
        DWORD windowsError;
        HostStage stage;
        FailureNumber failure;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, HostStage::LookUpLastName, FailureNumber::FileNotFound},
        {ERROR_PATH_NOT_FOUND, HostStage::LookUpDirectory, FailureNumber::PathNotFound},
        {ERROR_INVALID_NAME, HostStage::LookUpDirectory, FailureNumber::PathNotFound},
        {ERROR_TOO_MANY_OPEN_FILES, HostStage::LookUpLastName, FailureNumber::TooManyFiles},
        {ERROR_ACCESS_DENIED, HostStage::LookUpLastName, FailureNumber::PathFileAccessError},
        {ERROR_SHARING_VIOLATION, HostStage::LookUpLastName, FailureNumber::PermissionDenied},
        {ERROR_LOCK_VIOLATION, HostStage::Write, FailureNumber::PermissionDenied},
        {ERROR_WRITE_PROTECT, HostStage::Create, FailureNumber::PermissionDenied},
        {ERROR_FILENAME_EXCED_RANGE, HostStage::LookUpLastName, FailureNumber::BadFileName},
        {ERROR_NOT_READY, HostStage::LookUpDirectory, FailureNumber::DiskNotReady},
        {ERROR_INVALID_DRIVE, HostStage::LookUpDirectory, FailureNumber::DeviceUnavailable},
        {ERROR_DISK_FULL, HostStage::Create, FailureNumber::TooManyFiles},
        {ERROR_HANDLE_DISK_FULL, HostStage::Create, FailureNumber::TooManyFiles},
        {ERROR_DISK_FULL, HostStage::Write, FailureNumber::DiskFull},
        {ERROR_HANDLE_DISK_FULL, HostStage::Write, FailureNumber::DiskFull},
        {ERROR_CRC, HostStage::Read, FailureNumber::DeviceIoError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureForHostError(c.stage, seamError(c.windowsError)), c.failure)
            << "Windows error " << c.windowsError;
    }
}

// A writer that gave up waiting for another process's lock (the layer's lock
// tests meet one) fails as an open a lock refused.
TEST(Win32Errors, ALockHeldPastTheDeadlineIsAPermissionDenial) {
    ASSERT_TRUE(isLockHeld(EWOULDBLOCK));
    EXPECT_EQ(failureForHostError(HostStage::LookUpLastName, EWOULDBLOCK),
              FailureNumber::PermissionDenied);
}

}  // namespace
}  // namespace greldock
