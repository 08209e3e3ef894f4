// The table that stands a small number for each handle, since every layer
// above speaks of descriptors as POSIX does.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

namespace {

// Descriptor n is handles[n]; a closed one is INVALID_HANDLE_VALUE and is
// given out again, as POSIX gives the lowest free descriptor.
std::mutex handlesGuard;
std::vector<HANDLE> handles;

void fillStandardHandles() {
    if (!handles.empty())
        return;
    handles = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
               GetStdHandle(STD_ERROR_HANDLE)};
}

}  // namespace

int adoptHandle(HANDLE handle) {
    std::lock_guard<std::mutex> hold(handlesGuard);
    fillStandardHandles();
    for (std::size_t slot = 3; slot < handles.size(); ++slot) {
        if (handles[slot] == INVALID_HANDLE_VALUE) {
            handles[slot] = handle;
            return static_cast<int>(slot);
        }
    }
    handles.push_back(handle);
    return static_cast<int>(handles.size() - 1);
}

HANDLE handleOf(int descriptor) {
    std::lock_guard<std::mutex> hold(handlesGuard);
    fillStandardHandles();
    if (descriptor < 0 || static_cast<std::size_t>(descriptor) >= handles.size())
        return INVALID_HANDLE_VALUE;
    return handles[static_cast<std::size_t>(descriptor)];
}

HANDLE releaseDescriptor(int descriptor) {
    std::lock_guard<std::mutex> hold(handlesGuard);
    fillStandardHandles();
    if (descriptor < 0 || static_cast<std::size_t>(descriptor) >= handles.size())
        return INVALID_HANDLE_VALUE;
    HANDLE handle = handles[static_cast<std::size_t>(descriptor)];
    handles[static_cast<std::size_t>(descriptor)] = INVALID_HANDLE_VALUE;
    return handle;
}

HANDLE openShared(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    return CreateFileW(wideFromUtf8(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// A waiting lock looks again this often: a writer holds it for a millisecond
// or two, and a try is a single call.
constexpr std::chrono::milliseconds lockPause{1};

DWORD lockWholeFile(HANDLE handle, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        OVERLAPPED from{};
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &from) != 0)
            return 0;
        DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
            return error;
        if (std::chrono::steady_clock::now() >= deadline)
            return ERROR_LOCK_VIOLATION;
        std::this_thread::sleep_for(lockPause);
    }
}

}  // namespace greldock
