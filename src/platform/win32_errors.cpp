#include "platform/win32_errors.h"

#include <cerrno>

#include "platform/host_error.h"

namespace greldock {

int seamError(DWORD windowsError) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;  // 53 for the file itself, 76 for a directory
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
            return ENOTDIR;  // 76: a directory of the path is not there
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;  // 67
        case ERROR_ACCESS_DENIED:
            return EACCES;  // 75
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;  // 70
        case ERROR_WRITE_PROTECT:
            return EROFS;  // 70
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;  // 64
        case ERROR_NOT_READY:
            return driveNotReadyError;  // 71
        case ERROR_INVALID_DRIVE:
            return driveMissingError;  // 68
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;  // 67 at create, 61 in a write
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;  // a create's name is taken
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;  // 57
    }
}

HostResult lastWindowsFailure() {
    return HostResult::failure(seamError(GetLastError()));
}

}  // namespace greldock
