/*
 * Sorts a host error number into a failure in two passes: the lock and drive checks get the first
 * say, then a switch handles what they leave. The stage is consulted only for a missing entry,
 * exhausted space or quota, and an oversized file.
 */
#include "textio/host_failures.h"

#include <cerrno>

#include "platform/host_error.h"

namespace greldock {

FailureNumber failureForHostError(HostStage stage, int error) {
    // Before the switch: EWOULDBLOCK is EAGAIN on Linux, but a number of its
    // own in the Windows C library.
    if (isLockHeld(error))
        return FailureNumber::PermissionDenied;
    if (isDriveNotReady(error))
        return FailureNumber::DiskNotReady;
    if (isDriveMissing(error))
        return FailureNumber::DeviceUnavailable;
    switch (error) {
        // Create lands on PathNotFound too: a file about to be made need not exist, so what is
        // missing is a directory on the way.
        case ENOENT:
            return stage == HostStage::LookUpLastName ? FailureNumber::FileNotFound
                                                      : FailureNumber::PathNotFound;
        case ENOTDIR:
            return FailureNumber::PathNotFound;
        case EMFILE:
        case ENFILE:
            return FailureNumber::TooManyFiles;
        case ENOSPC:
#ifdef EDQUOT  // the Windows C library knows no quotas
        case EDQUOT:
#endif
            if (stage == HostStage::Create)
                return FailureNumber::TooManyFiles;
            // Close counts like Write, since a host may report lost space only when held-back data
            // is flushed.
            if (stage == HostStage::Write || stage == HostStage::Close) {
                return FailureNumber::DiskFull;
            }
            return FailureNumber::DeviceIoError;
        case EFBIG:
            if (stage == HostStage::Write)
                return FailureNumber::DiskFull;
            return FailureNumber::DeviceIoError;
        case EACCES:
        case EPERM:
        case EISDIR:
            return FailureNumber::PathFileAccessError;
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EAGAIN:
            return FailureNumber::PermissionDenied;
        case ENAMETOOLONG:
            return FailureNumber::BadFileName;
        case EIO:
        default:
            // Any number not listed ends here, so a caller gets a failure for every value.
            return FailureNumber::DeviceIoError;
    }
}

}  // namespace greldock
