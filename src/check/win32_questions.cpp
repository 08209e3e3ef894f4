// The questions a dry run asks the host. None of them changes anything: no
// create, no write, and no open that could wait for a peer.

#include "check/win32_questions.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

namespace {

HostFileKind kindOfOpen(HANDLE handle, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return HostFileKind::Directory;
    switch (GetFileType(handle)) {
        case FILE_TYPE_CHAR:
            return HostFileKind::CharacterDevice;
        case FILE_TYPE_PIPE:
            return HostFileKind::Fifo;
        case FILE_TYPE_DISK:
            return HostFileKind::Regular;
        default:
            return HostFileKind::Other;
    }
}

}  // namespace

// Windows links (junctions, symbolic links) are followed as any program
// follows them; the dry run is told of none.
HostResult Win32Questions::describePath(const std::string& path, HostFileFacts& facts) {
    HANDLE handle = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    BY_HANDLE_FILE_INFORMATION information{};
    BOOL described = GetFileInformationByHandle(handle, &information);
    facts.isLink = false;
    facts.linkTarget.clear();
    facts.kind = kindOfOpen(handle, described != 0 ? information.dwFileAttributes : 0);
    facts.size = described != 0
                     ? static_cast<long long>(
                           (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
                           information.nFileSizeLow)
                     : 0;
    CloseHandle(handle);
    return HostResult::success();
}

// R_OK and X_OK: the entry can be opened. W_OK: not read-only (a file with
// FILE_ATTRIBUTE_READONLY), and the volume takes writes.
HostResult Win32Questions::checkAccess(const std::string& path, int mode) {
    DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastWindowsFailure();
    bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((mode & W_OK) != 0 && !directory && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return HostResult::failure(EACCES);
    DWORD access = (mode & W_OK) != 0 && !directory ? GENERIC_WRITE : 0;
    if ((mode & R_OK) != 0 && !directory)
        access |= GENERIC_READ;
    HANDLE handle = openShared(path, access, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    CloseHandle(handle);
    return HostResult::success();
}

HostResult Win32Questions::describeFileSystem(const std::string& path, HostFileSystemFacts& facts) {
    std::wstring wide = wideFromUtf8(path);
    ULARGE_INTEGER available{};
    if (GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr) == 0)
        return lastWindowsFailure();
    facts.freeBytes = available.QuadPart;
    // Windows volumes make directory entries as they need them.
    facts.freeEntries = 0;
    facts.entriesCounted = false;
    facts.readOnly = false;
    // Asked through a handle for the flags alone: the volume's label and
    // serial number are not needed, and Wine reports on its console when a
    // volume's device cannot tell them.
    HANDLE handle = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::success();
    DWORD flags = 0;
    if (GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) !=
        0)
        facts.readOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
    CloseHandle(handle);
    return HostResult::success();
}

HostResult Win32Questions::resolveLinks(const std::string& path, std::string& resolved) {
    HANDLE handle = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    wchar_t final[32768] = L"";
    DWORD length = GetFinalPathNameByHandleW(handle, final, 32767, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= 32767)
        return lastWindowsFailure();
    std::wstring_view text(final, length);
    // The form without "\\?\" is the one a user writes.
    if (text.starts_with(L"\\\\?\\UNC\\")) {
        resolved = "\\\\" + utf8FromWide(text.substr(8));
    } else if (text.starts_with(L"\\\\?\\")) {
        resolved = utf8FromWide(text.substr(4));
    } else {
        resolved = utf8FromWide(text);
    }
    return HostResult::success();
}

// The run's own open without its lock: the same rules refuse the same files.
HostResult Win32Questions::openWithoutWaiting(const std::string& path, bool forWriting) {
    return openWithoutLock(path, forWriting);
}

HostResult Win32Questions::openRefusal(const std::string& path, bool forWriting,
                                       OpenRefusal& refusal) {
    refusal = openRefusalOf(path, forWriting);
    return HostResult::success();
}

std::unique_ptr<HostQuestions> nativeQuestions() {
    return std::make_unique<Win32Questions>();
}

}  // namespace greldock
