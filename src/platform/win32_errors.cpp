#include "platform/win32_errors.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host_error.h"
#include "platform/win32_text.h"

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

namespace {

// The Windows error a seam error number stands for, for its wording; 0 for a
// number that no Windows error gave. EISDIR is the layer's own: Windows says
// "access denied" of a directory opened as a file, which would send a sysop
// to the permissions, so it keeps the C library's "Is a directory".
DWORD windowsErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_DIRECTORY;
        case EMFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        case EWOULDBLOCK:
            return ERROR_LOCK_VIOLATION;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case driveNotReadyError:
            return ERROR_NOT_READY;
        case driveMissingError:
            return ERROR_INVALID_DRIVE;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return 0;
    }
}

// Windows's own sentence for an error, without the line end and the full
// stop, since a message goes on after it.
std::optional<std::string> windowsWording(DWORD windowsError) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, windowsError, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return std::nullopt;
    std::string wording = utf8FromWide(std::wstring_view(text, length));
    LocalFree(text);
    while (!wording.empty() && (wording.back() == '\r' || wording.back() == '\n' ||
                                wording.back() == ' ' || wording.back() == '.'))
        wording.pop_back();
    if (wording.empty())
        return std::nullopt;
    return wording;
}

}  // namespace

std::string hostErrorText(int error) {
    if (DWORD windowsError = windowsErrorOf(error); windowsError != 0) {
        if (std::optional<std::string> wording = windowsWording(windowsError))
            return *wording;
    }
    return std::strerror(error);
}

HostResult lastWindowsFailure() {
    return HostResult::failure(seamError(GetLastError()));
}

}  // namespace greldock
