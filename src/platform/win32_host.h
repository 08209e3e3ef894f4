#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/host_clock.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "platform/shared_directory.h"

namespace greldock {

// The real host, through Win32 calls. Host paths are UTF-8 with '\' between
// names ("C:\BBS\DISPLAY\57.BBS"); descriptors are small numbers
// standing for handles, 0 to 2 for the standard ones, as on POSIX.
class Win32Files final : public HostFiles {
  public:
    // lockWait: how long an open for writing waits for another process's lock.
    explicit Win32Files(std::chrono::milliseconds lockWait = writeLockWait);

    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult findEntry(const std::string& path) override;
    HostResult checkListable(const std::string& path) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        lockDeadline_ = deadline;
    }

  private:
    HostResult lockedForWriting(HostResult opened) const;

    std::chrono::milliseconds lockWait_;
    std::optional<std::chrono::steady_clock::time_point> lockDeadline_;
};

// The real process's working directory and environment, through Win32 calls.
class Win32Environment final : public HostEnvironment {
  public:
    std::optional<std::string> workingDirectory() override;
    HostResult listEnvironment(const std::string& prefix, Variables& found) override;
    std::optional<std::string> variable(const std::string& name) override;
};

class Win32Process final : public HostProcess {
  public:
    bool standardInputIsTerminal() override;
    bool standardOutputIsTerminal() override;
    TerminalSize terminalSize() override;
    void writeOutput(std::string_view bytes) override;
    void writeError(std::string_view bytes) override;
    void ignoreInterruptKeys() override;
    void restoreInterruptKeys() override;
    bool holdHangUps() override;
    void releaseHangUps() override;
    void awaitKeyPress() override;
    // Windows has no set-user-ID programs: a process runs with its own token.
    bool elevatedBySetId() override { return false; }
};

// The real host's shared directories, through Win32 calls.
class Win32SharedDirectory final : public SharedDirectory {
  public:
    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    // A new file takes the access the directory's inherited ACL gives it, as
    // every file the BBS makes there does; nothing is copied from the old one.
    HostResult matchAccess(int /*descriptor*/, const std::string& /*model*/) override {
        return HostResult::success();
    }
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    HostResult processExists(long process) override;
    // Windows shows no process another's lock waits for.
    std::optional<std::string> lockAwaitedByHolder(const std::string& /*directory*/) override {
        return std::nullopt;
    }
};

class Win32Clock final : public HostClock {
  public:
    std::string timeStamp() override;
};

// The descriptors of this layer, shared by every object of the process.
int adoptHandle(HANDLE handle);
HANDLE handleOf(int descriptor);
// Forgets a descriptor and gives its handle, for the caller to close.
HANDLE releaseDescriptor(int descriptor);

// Opens a path with CreateFileW, sharing read, write and delete with every
// other process, as DOS opened files without a sharing mode.
HANDLE openShared(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0);
// Opens an existing file to read or to write as a run opens it, without the
// lock a run's open for writing takes: a directory, a pipe, a device where
// it reads and a read-only file where it writes are refused as the run's
// open refuses them.
HostResult openWithoutLock(const std::string& path, bool forWriting);
// Takes an exclusive lock on a whole file, waiting for another process's lock
// until the deadline at the latest. 0 when it is had, ERROR_LOCK_VIOLATION when
// the lock stayed held, else the Windows error of the refusal.
DWORD lockWholeFile(HANDLE handle, std::chrono::steady_clock::time_point deadline);

}  // namespace greldock
