#include <windows.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos_name.h"
#include "platform/host_path.h"
#include "platform/open_rules.h"
#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

namespace {

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

void describeInformation(const BY_HANDLE_FILE_INFORMATION& information, HostEntry& entry) {
    entry.isDirectory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.readOnly =
        !entry.isDirectory && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    entry.identity = {information.dwVolumeSerialNumber,
                      joined(information.nFileIndexHigh, information.nFileIndexLow)};
}

HostResult describeHandle(HANDLE handle, HostEntry& entry) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0)
        return lastWindowsFailure();
    describeInformation(information, entry);
    return HostResult::success();
}

// Windows refuses to open a directory as a file with "access denied"; POSIX
// says what it is, and the failure is the same.
HostResult openFailure(const std::string& path) {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return HostResult::failure(EISDIR);
    }
    return HostResult::failure(seamError(error));
}

HostResult adopted(HANDLE handle, const std::string& path) {
    if (handle == INVALID_HANDLE_VALUE)
        return openFailure(path);
    return HostResult::success(adoptHandle(handle));
}

// The 8.3 name of an entry where it is another name than the long one; some
// volumes give a long name that is already 8.3 its own upper case as a short
// name, which is no other name.
std::optional<std::string> shortAlias(const WIN32_FIND_DATAW& found) {
    std::string longName = utf8FromWide(found.cFileName);
    std::string shortName = utf8FromWide(found.cAlternateFileName);
    if (shortName.empty() || equalIgnoringAsciiCase(shortName, longName))
        return std::nullopt;
    return shortName;
}

// Windows finds a name whatever its case, but the program matches names
// itself, exact spelling first, as on every host: an entry spelled otherwise
// is not the one asked for, and the look-up goes on through the listing.
bool lastNameSpelledSo(const std::string& path) {
    std::size_t separator = path.find_last_of("\\/");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (name.empty() || name.back() == ':')
        return true;  // a root has no name of its own
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wideFromUtf8(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;  // nothing more to tell than the open did
    FindClose(search);
    return utf8FromWide(found.cFileName) == name || shortAlias(found) == name;
}

// A pipe waits for its peer and a device may never end, so only files on a
// disk are read, and files on a disk or character devices (NUL) written.
bool isKindToOpen(HANDLE handle, bool forWriting) {
    DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || (forWriting && type == FILE_TYPE_CHAR);
}

}  // namespace

Win32Files::Win32Files(std::chrono::milliseconds lockWait) : lockWait_(lockWait) {
    // A drive without its disk answers "not ready" rather than asking the
    // user in a window, as DOS's critical-error handler of a BBS would.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

HostResult Win32Files::inspect(const std::string& path, HostEntry& entry) {
    // No access asked for: the entry's facts only, even of a file another
    // process holds; a directory opens only with backup semantics.
    HANDLE handle = openShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    HostResult described = describeHandle(handle, entry);
    CloseHandle(handle);
    if (described.ok() && !lastNameSpelledSo(path))
        return HostResult::failure(ENOENT);
    return described;
}

HostResult Win32Files::describe(int descriptor, HostEntry& entry) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::failure(EBADF);
    return describeHandle(handle, entry);
}

namespace {

// The search of every entry of a directory, started; INVALID_HANDLE_VALUE
// with the error left for GetLastError when it cannot start.
HANDLE startListing(const std::string& path, WIN32_FIND_DATAW& found) {
    std::string pattern = path;
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    pattern += '*';
    return FindFirstFileExW(wideFromUtf8(pattern).c_str(), FindExInfoStandard, &found,
                            FindExSearchNameMatch, nullptr, 0);
}

// An empty drive root has no entry at all, not even "." and "..".
bool isEmptyListing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
}

}  // namespace

HostResult Win32Files::checkListable(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = startListing(path, found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return isEmptyListing(error) ? HostResult::success()
                                     : HostResult::failure(seamError(error));
    }
    FindClose(search);
    return HostResult::success();
}

// Each entry by its long name and, where the volume keeps one that differs,
// by its 8.3 short name too: DOS programs reached files through those. Every
// name is listed; one that code page 437 cannot spell matches no DOS name.
HostResult Win32Files::listDirectory(const std::string& path, std::vector<std::string>& names) {
    WIN32_FIND_DATAW found{};
    HANDLE search = startListing(path, found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (isEmptyListing(error)) {
            names.clear();
            return HostResult::success();
        }
        return HostResult::failure(seamError(error));
    }
    names.clear();
    do {
        names.push_back(utf8FromWide(found.cFileName));
        if (std::optional<std::string> shortName = shortAlias(found))
            names.push_back(*shortName);
    } while (FindNextFileW(search, &found) != 0);
    DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        return HostResult::failure(seamError(error));
    return HostResult::success();
}

// A search for the name itself looks at the entry, a link or junction
// included, and gives the names it is stored under; an entry spelled otherwise
// is not the one asked for, as on a host that tells case apart.
HostResult Win32Files::findEntry(const std::string& path) {
    std::string name = hostNameOf(path);
    // No Windows name holds a wildcard, which the search would expand.
    if (name.empty() || holdsWildcard(name))
        return HostResult::failure(ENOENT);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wideFromUtf8(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return HostResult::failure(error == ERROR_NO_MORE_FILES ? ENOENT : seamError(error));
    }
    FindClose(search);
    if (utf8FromWide(found.cFileName) == name || shortAlias(found) == name)
        return HostResult::success();
    return HostResult::failure(ENOENT);
}

// BBS nodes may run at once on one display directory. A file opened for
// writing holds an exclusive lock on all of it until its handle is closed, so
// two runs never mix their bytes in one file: the second waits, then writes as
// if it had started after the first ended. The wait is bounded, so a program
// that keeps a lock cannot hold the caller for ever; a volume that cannot lock
// (ERROR_NOT_SUPPORTED) leaves the run as it was without locks.
HostResult Win32Files::lockedForWriting(HostResult opened) const {
    if (!opened.ok())
        return opened;
    int descriptor = static_cast<int>(opened.value);
    HANDLE handle = handleOf(descriptor);
    const auto deadline = lockDeadline_.value_or(std::chrono::steady_clock::now() + lockWait_);
    if (lockWholeFile(handle, deadline) == ERROR_LOCK_VIOLATION) {
        CloseHandle(releaseDescriptor(descriptor));
        return HostResult::failure(EWOULDBLOCK);
    }
    return opened;
}

// A read-only file is refused for every user, as DOS refused it; an
// administrator's handle (or Wine's, run as root) would be granted.
HostResult openWithoutLock(const std::string& path, bool forWriting) {
    HANDLE handle = openShared(path, forWriting ? GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return openFailure(path);
    BY_HANDLE_FILE_INFORMATION information{};
    bool readOnly = forWriting && GetFileInformationByHandle(handle, &information) != 0 &&
                    (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly || !isKindToOpen(handle, forWriting)) {
        CloseHandle(handle);
        return HostResult::failure(EACCES);
    }
    return HostResult::success(adoptHandle(handle));
}

HostResult Win32Files::openForReading(const std::string& path) {
    return openWithoutLock(path, false);
}

HostResult Win32Files::openForWriting(const std::string& path) {
    return lockedForWriting(openWithoutLock(path, true));
}

HostResult Win32Files::create(const std::string& path) {
    return lockedForWriting(adopted(openShared(path, GENERIC_WRITE, CREATE_NEW), path));
}

HostResult Win32Files::read(int descriptor, void* buffer, std::size_t size) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::failure(EBADF);
    DWORD got = 0;
    DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (ReadFile(handle, buffer, wanted, &got, nullptr) == 0) {
        DWORD error = GetLastError();
        // The writer of a pipe closed it: the end of the input.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return HostResult::success(0);
        return HostResult::failure(seamError(error));
    }
    return HostResult::success(static_cast<long>(got));
}

HostResult Win32Files::write(int descriptor, const void* buffer, std::size_t size) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::failure(EBADF);
    DWORD written = 0;
    DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (WriteFile(handle, buffer, wanted, &written, nullptr) == 0)
        return lastWindowsFailure();
    return HostResult::success(static_cast<long>(written));
}

HostResult Win32Files::truncate(int descriptor) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::failure(EBADF);
    // The file is cut where it starts; the next write goes on where the
    // last one ended, as after ftruncate.
    LARGE_INTEGER none{};
    LARGE_INTEGER position{};
    if (SetFilePointerEx(handle, none, &position, FILE_CURRENT) == 0 ||
        SetFilePointerEx(handle, none, nullptr, FILE_BEGIN) == 0)
        return lastWindowsFailure();
    BOOL cut = SetEndOfFile(handle);
    DWORD error = GetLastError();
    SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    if (cut == 0)
        return HostResult::failure(seamError(error));
    return HostResult::success();
}

HostResult Win32Files::close(int descriptor) {
    HANDLE handle = releaseDescriptor(descriptor);
    if (handle == INVALID_HANDLE_VALUE)
        return HostResult::failure(EBADF);
    // Closing the handle releases its lock.
    if (CloseHandle(handle) == 0)
        return lastWindowsFailure();
    return HostResult::success();
}

std::unique_ptr<HostFiles> nativeFiles() {
    return std::make_unique<Win32Files>();
}

// Which user besides this one may write in a directory is told only by its
// ACL, which costs far more than a look: the open itself tells a pipe or a
// device, and links are followed as the host follows them.
OpenRefusal openRefusalOf(const std::string& /*path*/, bool /*forWriting*/) {
    return OpenRefusal::None;
}

}  // namespace greldock
