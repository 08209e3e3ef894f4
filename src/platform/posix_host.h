#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_clock.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "platform/posix_calls.h"
#include "platform/shared_directory.h"

namespace greldock {

// The real host, through POSIX calls.
class PosixFiles final : public HostFiles {
  public:
    // lockWait: how long an open for writing waits for another process's lock.
    explicit PosixFiles(std::chrono::milliseconds lockWait = writeLockWait)
        : lockWait_(lockWait), user_(::geteuid()) {}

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
    HostResult openReplacement(int descriptor, const std::string& path) override;
    HostResult commitReplacement(int replacement, const std::string& path) override;
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        lockDeadline_ = deadline;
    }

  private:
    // What an open for reading saw of the file, until its descriptor is
    // looked at or closed.
    struct JustOpened {
        int descriptor = -1;
        HostEntry entry;
    };

    // The look at a name that inspect made last. It is kept until the next
    // open, look-up or change of a name, and an open takes it only where it
    // leads to the file the open finds.
    struct JustLooked {
        std::string path;
        NameLook look;
    };
    // What inspect saw of path, if it looked at that name last; it is taken once.
    std::optional<NameLook> takeJustLooked(const std::string& path);

    // atOpen: what the open saw of the file, or null where it did not look.
    HostResult lockedForWriting(const std::string& path, HostResult opened,
                                const struct stat* atOpen) const;

    std::chrono::milliseconds lockWait_;
    std::optional<std::chrono::steady_clock::time_point> lockDeadline_;
    std::optional<JustOpened> justOpened_;
    std::optional<JustLooked> justLooked_;
    // The ids never change while the program runs, so the user is asked once.
    uid_t user_;
};

// The real process's working directory and environment, through POSIX calls.
class PosixEnvironment final : public HostEnvironment {
  public:
    std::optional<std::string> workingDirectory() override;
    HostResult listEnvironment(const std::string& prefix, Variables& found) override;
    std::optional<std::string> variable(const std::string& name) override;
};

// The real host's shared directories, through POSIX calls.
class PosixSharedDirectory final : public SharedDirectory {
  public:
    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult matchAccess(int descriptor, const std::string& model) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    HostResult processExists(long process) override;
    std::optional<std::string> lockAwaitedByHolder(const std::string& directory) override;
};

// The process side of the real host, through POSIX calls.
class PosixProcess final : public HostProcess {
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
    bool elevatedBySetId() override;

  private:
    std::optional<bool> elevated_;
};

// The host's own clock and time zone.
class PosixClock final : public HostClock {
  public:
    std::string timeStamp() override;
};

}  // namespace greldock
