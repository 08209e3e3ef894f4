#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "check/host_questions.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/shared_directory.h"

namespace greldock {

// The most a dry run holds in memory for one file the run writes. A run that
// would write more is stopped there: the check says so rather than grow.
inline constexpr std::size_t writtenFileCeiling = std::size_t{8} * 1024 * 1024;
// The most a dry run keeps of the bytes the run read of one file, from its
// start, to show what each field was read from; the files whose fields it
// shows are far smaller.
inline constexpr std::size_t keptReadCeiling = std::size_t{1024} * 1024;

// A file the run created or opened for writing, as it stands in memory.
struct OverlayFile {
    std::string hostPath;
    std::string content;
    bool existedOnHost = false;
    FileIdentity identity;
    HostFileKind hostKind = HostFileKind::Regular;  // of the host file, when it existed
    long long hostSize = 0;                         // of the host file now; never read
    bool ceilingMet = false;
};

// Why the overlay stopped the run short: the run would write more than the
// overlay holds. The run is failed at that call, so that it ends at once;
// only what it did before then predicts the real run.
struct OverlayStop {
    enum class Reason { CeilingMet };
    Reason reason = Reason::CeilingMet;
    std::string hostPath;
    HostFileKind kind = HostFileKind::Regular;
};

// A file the run writes that another process holds locked now: the real run
// waits for it until its deadline, and the check shows the run as it goes on
// when the lock is still held then.
struct LockNote {
    std::string hostPath;
    std::vector<long> processes;
};

// A question the overlay asked the host on its own account that the host did
// not answer, so that part of the prediction is unknown.
struct UnansweredQuestion {
    std::variant<HostCall, HostQuestion> call = HostQuestion::DescribePath;
    std::string path;
    int error = 0;
};

// A directory a file is created in, and the room its file system had then: a
// create or a write can still meet a full disk or a full directory table.
struct RoomNote {
    std::string directory;
    HostFileSystemFacts facts;
};

// The host files seen through a layer that keeps every change in memory: look-ups
// and reads go to the host, while a create, a write, a cut and the close of a
// file being written never reach it. A file created or written here is seen by
// the later look-ups and opens of the same run as the host would show it.
//
// Every open is answered as the host would answer it for the user who runs
// this: an existing file to be written is opened for writing and closed again
// at once, without a byte written; a create asks the directory itself (write
// and search access for the effective ids, a read-only or full file system).
// A file the run only writes is never read. The host's opens never wait, and
// refuse a FIFO before they open it, so the overlay never blocks.
class OverlayFiles final : public HostFiles,
                           public HostEnvironment,
                           public SharedDirectory,
                           public HostQuestions {
  public:
    OverlayFiles(HostFiles& host, HostEnvironment& environment, HostQuestions& questions)
        : host_(host), environment_(environment), questions_(questions) {}
    OverlayFiles(const OverlayFiles&) = delete;
    OverlayFiles& operator=(const OverlayFiles&) = delete;
    ~OverlayFiles() override;

    // Every file created or opened for writing, in the order of its first open.
    std::vector<const OverlayFile*> writtenFiles() const;
    const std::optional<OverlayStop>& stop() const { return stop_; }
    // Called once, when the overlay stops the run.
    void onStop(std::function<void()> callback) { onStop_ = std::move(callback); }
    const std::vector<UnansweredQuestion>& unanswered() const { return unanswered_; }
    const std::vector<RoomNote>& roomNotes() const { return roomNotes_; }
    const std::vector<LockNote>& lockNotes() const { return lockNotes_; }
    // The directories whose lock another process held when the run asked for
    // it, with the holders.
    const std::vector<LockNote>& directoryLockNotes() const { return directoryLockNotes_; }
    // What was written to the process's standard error, where greldock-door's
    // run shows its screen when no screen log is named.
    const std::string& standardError() const { return standardError_; }
    // The first bytes the run read of a file, as far as it read it, at most
    // keptReadCeiling; empty for a file it did not read.
    std::string_view bytesRead(const std::string& path) const;
    // For a dry run's own look at the host: a question the host did not answer.
    void noteUnanswered(std::variant<HostCall, HostQuestion> call, const std::string& path,
                        int error);
    // Whether an error is the host's answer about a path rather than a failure to answer.
    static bool isAnswer(int error);

    std::optional<std::string> variable(const std::string& name) override;
    std::optional<std::string> workingDirectory() override;
    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult findEntry(const std::string& path) override;
    HostResult checkListable(const std::string& path) override { return host_.checkListable(path); }
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    // The overlay's opens never wait for a lock.
    void setLockDeadline(std::chrono::steady_clock::time_point /*deadline*/) override {}
    // A dry run takes no lock: it asks the host who holds it. A lock another
    // process holds is answered at once as one held past the deadline; else
    // the value is a descriptor on nothing, for the close that releases it.
    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override;
    // A dry run appends to no host file: refused, so that nothing reaches the host.
    HostResult openForAppending(const std::string& path) override;
    // A file replaced the way greldock-door replaces the drop file stays in
    // memory: the temporary file is made only here (after the directory was
    // asked, as a create asks it), and only such a file is renamed, over a
    // host file or a file of this layer, or removed. Anything else is refused.
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    // Access is the host's to give; a file kept in memory has none to change.
    HostResult matchAccess(int /*descriptor*/, const std::string& /*model*/) override {
        return HostResult::success();
    }
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    // A dry run waits for no lock and asks after no process.
    HostResult processExists(long /*process*/) override { return HostResult::failure(ENOSYS); }
    std::optional<std::string> lockAwaitedByHolder(const std::string& /*directory*/) override {
        return std::nullopt;
    }
    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    // The overlay probes files without waiting on its own account; the run never asks it to.
    HostResult openWithoutWaiting(const std::string& /*path*/, bool /*forWriting*/) override {
        return HostResult::failure(ENOSYS);
    }
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override {
        return questions_.lockHolders(path, processes);
    }
    HostResult openRefusal(const std::string& path, bool forWriting, OpenRefusal& refusal) override;
    HostResult listEnvironment(const std::string& prefix, Variables& found) override;

  private:
    // An open descriptor of this layer: a host descriptor for reading a host
    // file, or a position in a file held in memory.
    struct Handle {
        int hostDescriptor = -1;
        OverlayFile* file = nullptr;
        std::size_t position = 0;
        bool writable = false;
        std::string hostPath;
        std::size_t readOffset = 0;  // read through this handle so far
        // A directory lock's handle has no file to read or write.
        bool holdsFile() const { return hostDescriptor >= 0 || file != nullptr; }
    };

    OverlayFile* heldFile(const std::string& path);
    // A file the run made in memory that a link on the host, dangling there, names.
    OverlayFile* heldThroughLink(const std::string& path);
    OverlayFile* heldOrLinked(const std::string& path);
    OverlayFile& hold(const std::string& path, bool existedOnHost, FileIdentity identity);
    // Forgets a file made in memory, as if it had never been opened.
    void drop(const std::string& path);
    // A new entry in a directory, asked of the directory without making one.
    HostResult mayMakeEntryIn(const std::string& directory);
    HostResult newHandle(Handle handle);
    Handle* findHandle(int descriptor);
    // The handle of an open file, not of a directory lock.
    Handle* findFileHandle(int descriptor);
    // The kind of an existing host file, or the host's answer; nothing when the
    // host could not say (noted).
    std::optional<HostResult> kindOf(const std::string& path, HostFileFacts& facts);
    HostResult stopHere(OverlayStop::Reason reason, const std::string& path, HostFileKind kind);
    HostResult probeWrite(const std::string& path);
    HostResult askDirectory(const std::string& directory);
    // The lock holders of a path; a host that cannot tell answers none, and a
    // failed look is noted.
    void askLockHolders(const std::string& path, std::vector<long>& processes);
    void keepRead(Handle& handle, const void* bytes, std::size_t count);

    HostFiles& host_;
    HostEnvironment& environment_;
    HostQuestions& questions_;
    std::map<std::string, OverlayFile> files_;  // by hostPathKey of the host path
    std::vector<std::string> order_;            // their keys in the order of first open
    std::map<int, Handle> handles_;
    int nextDescriptor_ = 3;
    std::uint64_t nextInode_ = 1;
    std::optional<OverlayStop> stop_;
    std::function<void()> onStop_;
    std::vector<UnansweredQuestion> unanswered_;
    std::vector<RoomNote> roomNotes_;
    std::vector<LockNote> lockNotes_;
    std::vector<LockNote> directoryLockNotes_;
    std::string standardError_;
    std::map<std::string, std::string> readBytes_;  // by the path the file was opened by
};

}  // namespace greldock
