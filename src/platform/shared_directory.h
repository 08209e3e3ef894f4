#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace greldock {

// The kinds of call on a shared directory, so that tests can count and fail them.
enum class DirectoryCall {
    LockDirectory,
    CreateTemporary,
    MatchAccess,
    OpenForAppending,
    Rename,
    Remove,
    ProcessExists,
};

// The calls that change a directory other processes share: its lock, a file
// put in another's place in one step, a log appended to, and the stale files
// of processes that have ended.
class SharedDirectory {
  public:
    virtual ~SharedDirectory() = default;

    // Opens a host directory and takes an exclusive advisory lock on it,
    // waiting for another process's lock until the deadline (a deadline
    // already past tries once). The value is a descriptor (closed through
    // HostFiles) that holds the lock until it is closed; EWOULDBLOCK when
    // another process held it past the deadline.
    virtual HostResult lockDirectory(const std::string& path,
                                     std::chrono::steady_clock::time_point deadline) = 0;
    // Creates a new, empty file with a name of its own in a directory, one that
    // no DOS path reaches, and opens it for writing. The value is its descriptor;
    // path is set to its host path. Only its owner may read it until
    // matchAccess gives it the access it is meant to have.
    virtual HostResult createTemporary(const std::string& directory, std::string& path) = 0;
    // Gives the file open on the descriptor the access of the file at model,
    // which it is about to replace, without following a link there: the same
    // permissions and, where the process may set it, the same group. With no
    // regular file at model it gets what any new file of the process gets.
    virtual HostResult matchAccess(int descriptor, const std::string& model) = 0;
    // Opens a file for writing at its end, creating it when it is missing.
    virtual HostResult openForAppending(const std::string& path) = 0;
    // Puts a file in the place of another in one step: a reader sees the old
    // file or the new one, never neither.
    virtual HostResult rename(const std::string& from, const std::string& to) = 0;
    virtual HostResult remove(const std::string& path) = 0;
    // Whether a process of this id is running: the value is 1 when it is, 0
    // when no such process exists.
    virtual HostResult processExists(long process) = 0;
    // The host path of the file whose lock the process that holds a
    // directory's lock is itself waiting for, where the host tells; nothing
    // when it does not, or when that process waits for none.
    virtual std::optional<std::string> lockAwaitedByHolder(const std::string& directory) = 0;
};

// The name of a temporary file of a process, ".greldock-door-PID-XXXXXX":
// one no DOS path reaches (it starts with a dot), different for every process
// and, through noise (a clock's fine count) and the attempt, every attempt.
std::string temporaryFileName(unsigned long process, unsigned long noise, unsigned attempt);
// The process whose temporary file (one createTemporary made) bears this
// name; nothing for a name createTemporary does not make.
std::optional<long> temporaryFileProcess(std::string_view name);

// The shared directories of the machine the program is built for.
std::unique_ptr<SharedDirectory> nativeSharedDirectory();

}  // namespace greldock
