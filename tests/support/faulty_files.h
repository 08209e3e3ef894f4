#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "check/host_questions.h"
#include "platform/host_files.h"
#include "platform/shared_directory.h"

namespace greldock {

// Wraps another HostFiles and SharedDirectory and counts every call by kind. A planned fault makes
// the Nth call of one kind (counted from 1) fail with a chosen error, or, for a
// write, write fewer bytes than asked (at most the given count, and always short). Tests use it to
// fail each call in turn. Wrapping host files alone, it refuses every call on
// a shared directory or a question with ENOSYS.
class FaultyFiles final : public HostFiles, public SharedDirectory, public HostQuestions {
  public:
    // Wraps what of the three interfaces the real host has; a call on one it lacks gives ENOSYS.
    template <std::derived_from<HostFiles> Host>
    explicit FaultyFiles(Host& real) : real_(real) {
        if constexpr (std::derived_from<Host, SharedDirectory>)
            directories_ = &real;
        if constexpr (std::derived_from<Host, HostQuestions>)
            questions_ = &real;
    }

    void failCall(HostCall kind, int nth, int error);
    void failCall(DirectoryCall kind, int nth, int error);
    void failCall(HostQuestion kind, int nth, int error);
    void shortenWrite(int nth, std::size_t bytesWritten);
    void clearFaults() { faults_.clear(); }
    // Called before every call with its kind, its number among calls of that
    // kind, and the descriptor it works on (-1 for calls that take a path).
    void observeCalls(std::function<void(HostCall, int, int)> observer) {
        observer_ = std::move(observer);
    }

    int callCount(HostCall kind) const { return countOf(keyOf(kind)); }
    int callCount(DirectoryCall kind) const { return countOf(keyOf(kind)); }
    int callCount(HostQuestion kind) const { return countOf(keyOf(kind)); }
    void resetCounts() { counts_.clear(); }
    // Bytes the host has delivered through read, on every descriptor together.
    std::size_t bytesRead() const { return bytesRead_; }
    // Descriptors opened through this seam and not closed yet.
    int openDescriptors() const { return static_cast<int>(open_.size()); }

    std::optional<std::string> environment(const std::string& name) override;
    std::optional<std::string> workingDirectory() override;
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
    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult matchAccess(int descriptor, const std::string& model) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override;
    HostResult openRefusal(const std::string& path, bool forWriting, OpenRefusal& refusal) override;
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override;
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override;
    HostResult processExists(long process) override;
    std::optional<std::string> lockAwaitedByHolder(const std::string& directory) override {
        return directories().lockAwaitedByHolder(directory);
    }
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        real_.setLockDeadline(deadline);
    }

  private:
    // A call's kind among the kinds of every interface wrapped: the interface, then the kind.
    using CallKey = std::pair<int, int>;
    static CallKey keyOf(HostCall kind) { return {0, static_cast<int>(kind)}; }
    static CallKey keyOf(DirectoryCall kind) { return {1, static_cast<int>(kind)}; }
    static CallKey keyOf(HostQuestion kind) { return {2, static_cast<int>(kind)}; }

    struct Fault {
        CallKey kind;
        int nth;
        int error;                 // 0 for a short write
        std::size_t bytesWritten;  // for a short write
    };

    int countOf(CallKey key) const {
        auto found = counts_.find(key);
        return found == counts_.end() ? 0 : found->second;
    }
    // Counts the call and gives the fault planned for it, if any.
    const Fault* nextCall(HostCall kind, int descriptor = -1);
    const Fault* nextCall(DirectoryCall kind);
    const Fault* nextCall(HostQuestion kind);
    const Fault* counted(CallKey key);
    HostResult opened(HostResult result);
    // The wrapped shared directory, or nothing: each call is refused with ENOSYS.
    SharedDirectory& directories();
    HostQuestions& questions();

    HostFiles& real_;
    SharedDirectory* directories_ = nullptr;
    HostQuestions* questions_ = nullptr;
    std::map<CallKey, int> counts_;
    std::vector<Fault> faults_;
    std::vector<int> open_;
    std::size_t bytesRead_ = 0;
    std::function<void(HostCall, int, int)> observer_;
};

}  // namespace greldock
