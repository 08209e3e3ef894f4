// The host calls greldock-door makes on a directory other nodes share: the
// node lock, and the temporary file that replaces a drop file in one step.

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/host_path.h"
#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

namespace {

// Windows cannot lock a directory, so the node lock is a lock on this file in
// it, made by the first node and left in place: removing it while another
// node waits would let two nodes hold "the" lock at once. It starts with a
// dot, so no DOS path reaches it.
constexpr char nodeLockName[] = ".greldock-door.lock";

// How long a replacement waits for the other processes' look at its target:
// each look takes a millisecond or two.
constexpr std::chrono::seconds renameRetryWait{5};

unsigned long clockNoise() {
    return static_cast<unsigned long>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

HostResult Win32SharedDirectory::processExists(long process) {
    if (process <= 0)
        return HostResult::success(0);
    HANDLE handle =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (handle == nullptr) {
        DWORD error = GetLastError();
        // A process of another user still exists: only the look at it is refused.
        if (error == ERROR_ACCESS_DENIED)
            return HostResult::success(1);
        if (error == ERROR_INVALID_PARAMETER)
            return HostResult::success(0);
        return HostResult::failure(seamError(error));
    }
    DWORD status = 0;
    BOOL asked = GetExitCodeProcess(handle, &status);
    CloseHandle(handle);
    if (asked == 0)
        return lastWindowsFailure();
    // A process that has ended but is still held open by someone is gone.
    return HostResult::success(status == STILL_ACTIVE ? 1 : 0);
}

HostResult Win32SharedDirectory::lockDirectory(const std::string& path,
                                               std::chrono::steady_clock::time_point deadline) {
    DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastWindowsFailure();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return HostResult::failure(ENOTDIR);
    HANDLE handle = openShared(joinHostPath(path, nodeLockName), GENERIC_READ | GENERIC_WRITE,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    DWORD error = lockWholeFile(handle, deadline);
    if (error != 0) {
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION)
            return HostResult::failure(EWOULDBLOCK);
        return HostResult::failure(seamError(error));
    }
    return HostResult::success(adoptHandle(handle));
}

HostResult Win32SharedDirectory::createTemporary(const std::string& directory, std::string& path) {
    const unsigned long process = GetCurrentProcessId();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate =
            joinHostPath(directory, temporaryFileName(process, clockNoise(), attempt));
        HANDLE handle = openShared(candidate, GENERIC_WRITE, CREATE_NEW);
        if (handle != INVALID_HANDLE_VALUE) {
            path = candidate;
            return HostResult::success(adoptHandle(handle));
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return HostResult::failure(seamError(error));
    }
    return HostResult::failure(EEXIST);
}

HostResult Win32SharedDirectory::openForAppending(const std::string& path) {
    // Append access alone: every write goes to the end, even with another
    // writer at the same file.
    HANDLE handle = openShared(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE)
        return lastWindowsFailure();
    // A pipe would wait for its reader: only a file or a device takes the log.
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        CloseHandle(handle);
        return HostResult::failure(EACCES);
    }
    return HostResult::success(adoptHandle(handle));
}

// Windows refuses to replace a file while any process has it open, and other
// nodes look at the drop file for a moment before they wait for the node lock;
// so a refusal is tried again for a little while. A read-only target is
// refused at once, as that refusal lasts.
HostResult Win32SharedDirectory::rename(const std::string& from, const std::string& to) {
    const std::wstring source = wideFromUtf8(from);
    const std::wstring target = wideFromUtf8(to);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return HostResult::failure(EACCES);
    const auto deadline = std::chrono::steady_clock::now() + renameRetryWait;
    while (MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        DWORD error = GetLastError();
        bool momentary = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!momentary || std::chrono::steady_clock::now() >= deadline)
            return HostResult::failure(seamError(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return HostResult::success();
}

HostResult Win32SharedDirectory::remove(const std::string& path) {
    if (DeleteFileW(wideFromUtf8(path).c_str()) == 0)
        return lastWindowsFailure();
    return HostResult::success();
}

std::unique_ptr<SharedDirectory> nativeSharedDirectory() {
    return std::make_unique<Win32SharedDirectory>();
}

}  // namespace greldock
