// The table that stands a small number for each handle, since every layer
// above speaks of descriptors as POSIX does.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <mutex>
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

namespace {

// Where the host gives no way to wait for a lock, a waiting lock looks again
// this often: a writer holds it for a millisecond or two, and a try is a
// single call.
constexpr DWORD lockPause = 1;
// The waiting thread needs no more than a lock call's stack.
constexpr SIZE_T watcherStack = SIZE_T{64} * 1024;

DWORD tryLockWholeFile(HANDLE handle) {
    OVERLAPPED from{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &from) != 0)
        return 0;
    DWORD error = GetLastError();
    return error == ERROR_IO_PENDING ? ERROR_LOCK_VIOLATION : error;
}

// A thread that blocks in a lock call on a handle of its own until the lock
// comes free, then gives it back at once and closes the handle: 0 when it saw
// the lock free, else the Windows error of the refusal. The handle is the
// thread's alone, so a thread left behind at a deadline touches nothing else.
DWORD WINAPI watchForRelease(LPVOID parameter) {
    HANDLE probe = parameter;
    OVERLAPPED from{};
    DWORD result = 0;
    if (LockFileEx(probe, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from) != 0)
        UnlockFileEx(probe, 0, MAXDWORD, MAXDWORD, &from);
    else
        result = GetLastError();
    CloseHandle(probe);
    return result;
}

// Whole milliseconds to the deadline, rounded up so that a wait never ends
// just before it.
DWORD millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left.count());
}

// Blocks, costing nothing, until the file's lock comes free or the deadline
// passes. A blocking lock call is the one wait that both Windows and Wine
// end when the lock is released (Wine never completes an overlapped one), and
// it takes no timeout, so it runs on a thread of its own with a handle of its
// own: a lock had there would shut out the caller's handle. Past the deadline
// the thread is cancelled where the host can; elsewhere it ends by itself when
// the lock comes free. false when the host gives no way to wait.
bool awaitRelease(HANDLE handle, std::chrono::steady_clock::time_point deadline) {
    HANDLE probe = ReOpenFile(handle, GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    HANDLE watcher = CreateThread(nullptr, watcherStack, watchForRelease, probe,
                                  STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (watcher == nullptr) {
        CloseHandle(probe);
        return false;
    }
    bool waitable = true;
    if (WaitForSingleObject(watcher, millisecondsUntil(deadline)) == WAIT_OBJECT_0) {
        DWORD seen = 1;
        waitable = GetExitCodeThread(watcher, &seen) != 0 && seen == 0;
    } else {
        CancelSynchronousIo(watcher);
    }
    CloseHandle(watcher);
    return waitable;
}

}  // namespace

DWORD lockWholeFile(HANDLE handle, std::chrono::steady_clock::time_point deadline) {
    bool waitable = true;
    for (;;) {
        DWORD error = tryLockWholeFile(handle);
        if (error != ERROR_LOCK_VIOLATION)
            return error;
        if (std::chrono::steady_clock::now() >= deadline)
            return ERROR_LOCK_VIOLATION;
        if (waitable)
            waitable = awaitRelease(handle, deadline);
        if (!waitable)
            Sleep(lockPause);
    }
}

}  // namespace greldock
