#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace greldock {

// The outcome of one host call: a value (a descriptor, a byte count) or the
// host's error number. Above the platform layer only the one table that turns
// host errors into failures (textio/host_failures) reads the number itself;
// every other caller asks platform/host_error.h about it.
struct HostResult {
    long value = 0;
    int error = 0;
    bool ok() const { return error == 0; }
    static HostResult success(long value = 0) { return {value, 0}; }
    static HostResult failure(int error) { return {-1, error}; }
};

// Identifies a host file across names, links and drive letters: the device
// and inode on POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct HostEntry {
    bool isDirectory = false;
    bool readOnly = false;  // no write permission bit at all: the DOS read-only attribute
    FileIdentity identity;
};

// The kinds of host call, so that tests can count and fail them one kind at a time.
enum class HostCall {
    WorkingDirectory,
    Inspect,
    FindEntry,
    CheckListable,
    Describe,
    ListDirectory,
    OpenForReading,
    OpenForWriting,
    Create,
    Read,
    Write,
    Truncate,
    Close,
    ListEnvironment,
    ReadVariable,
    OpenReplacement,
    CommitReplacement,
};

// How long greldock waits for a lock that another process holds on a file it
// writes before the open fails as an open refused by a lock.
inline constexpr std::chrono::seconds writeLockWait{30};

// Every file-system call the program makes goes through this seam. The POSIX
// implementation talks to the host; tests wrap it to fail any single call.
class HostFiles {
  public:
    virtual ~HostFiles() = default;

    // Looks at the entry a path names, following links.
    virtual HostResult inspect(const std::string& path, HostEntry& entry) = 0;
    virtual HostResult listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
    // Whether a directory holds an entry spelled exactly as the path's last
    // name, whatever it is and without following a link, as listing the
    // directory would show it: ENOENT when it holds none.
    virtual HostResult findEntry(const std::string& path) = 0;
    // Whether a directory can be listed: it is opened as listDirectory opens
    // it, and fails as that would, but no entry is read.
    virtual HostResult checkListable(const std::string& path) = 0;
    // Looks at the file an open descriptor stands for.
    virtual HostResult describe(int descriptor, HostEntry& entry) = 0;
    // Opens an existing file; the value is a descriptor.
    virtual HostResult openForReading(const std::string& path) = 0;
    // Opens an existing file for writing at position 0 without cutting it. A
    // file open for writing is held exclusively by this process until its
    // close: another writer of the same file waits for it.
    virtual HostResult openForWriting(const std::string& path) = 0;
    // Creates a missing file empty with normal attributes and opens it for
    // writing in the same call, held as openForWriting holds it; EEXIST when
    // the name is taken. The value is a descriptor.
    virtual HostResult create(const std::string& path) = 0;
    virtual HostResult read(int descriptor, void* buffer, std::size_t size) = 0;
    virtual HostResult write(int descriptor, const void* buffer, std::size_t size) = 0;
    // Cuts the file to length 0.
    virtual HostResult truncate(int descriptor) = 0;
    virtual HostResult close(int descriptor) = 0;
    // From now on an open for writing waits for another process's lock on its
    // file until this moment at the latest, rather than for the host's own
    // wait; past it the open fails as one refused by a lock. A host whose
    // opens never wait keeps nothing.
    virtual void setLockDeadline(std::chrono::steady_clock::time_point deadline) = 0;

    // Opens a new, nameless file beside the file open for writing on
    // descriptor (at path), with that file's permissions and group, to be put
    // in its place whole by commitReplacement: until then every reader and a
    // process killed at any moment leave the old file as it was. The value is
    // the new file's descriptor. A host, or a file, that cannot be replaced so
    // without a change anyone could see (a link, a device, a file with several
    // names or of another owner) refuses with ENOTSUP, and the file is then
    // written in place.
    virtual HostResult openReplacement(int /*descriptor*/, const std::string& /*path*/) {
        return HostResult::failure(ENOTSUP);
    }
    // Puts the file open on replacement, which openReplacement made, in the
    // place of path in one step. The descriptor stays open, to be closed.
    virtual HostResult commitReplacement(int /*replacement*/, const std::string& /*path*/) {
        return HostResult::failure(ENOTSUP);
    }
};

// The host files of the machine the program is built for, for the programs'
// main functions, which name no host.
std::unique_ptr<HostFiles> nativeFiles();

}  // namespace greldock
