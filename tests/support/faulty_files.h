#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// Wraps another HostFiles and counts every call by kind. A planned fault makes
// the Nth call of one kind (counted from 1) fail with a chosen error, or, for a
// write, write fewer bytes than asked (at most the given count, and always short). Tests use it to
// fail each call in turn.
class FaultyFiles final : public HostFiles {
  public:
    explicit FaultyFiles(HostFiles& real) : real_(real) {}

    void failCall(HostCall kind, int nth, int error);
    void shortenWrite(int nth, std::size_t bytesWritten);
    void clearFaults() { faults_.clear(); }
    // Called before every call with its kind, its number among calls of that
    // kind, and the descriptor it works on (-1 for calls that take a path).
    void observeCalls(std::function<void(HostCall, int, int)> observer) {
        observer_ = std::move(observer);
    }

    int callCount(HostCall kind) const { return counts_[index(kind)]; }
    void resetCounts() { counts_.fill(0); }
    // Bytes the host has delivered through read, on every descriptor together.
    std::size_t bytesRead() const { return bytesRead_; }
    // Descriptors opened through this seam and not closed yet.
    int openDescriptors() const { return static_cast<int>(open_.size()); }

    std::optional<std::string> environment(const std::string& name) override;
    std::optional<std::string> workingDirectory() override;
    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    HostResult lockDirectory(const std::string& path) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override;
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override;
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        real_.setLockDeadline(deadline);
    }
    HostResult processExists(long process) override;

  private:
    struct Fault {
        HostCall kind;
        int nth;
        int error;                 // 0 for a short write
        std::size_t bytesWritten;  // for a short write
    };
    static constexpr std::size_t kindCount = static_cast<std::size_t>(HostCall::ProcessExists) + 1;
    static std::size_t index(HostCall kind) { return static_cast<std::size_t>(kind); }

    // Counts the call and gives the fault planned for it, if any.
    const Fault* nextCall(HostCall kind, int descriptor = -1);
    HostResult opened(HostResult result);

    HostFiles& real_;
    std::array<int, kindCount> counts_{};
    std::vector<Fault> faults_;
    std::vector<int> open_;
    std::size_t bytesRead_ = 0;
    std::function<void(HostCall, int, int)> observer_;
};

}  // namespace greldock
