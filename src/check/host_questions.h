#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/open_rules.h"

namespace greldock {

// What kind of entry a path names, following links.
enum class HostFileKind { Regular, Directory, Fifo, CharacterDevice, BlockDevice, Socket, Other };

struct HostFileFacts {
    HostFileKind kind = HostFileKind::Regular;
    long long size = 0;
    bool isLink = false;     // the path itself names a symbolic link
    std::string linkTarget;  // what a link holds, as written
};

// What a file system tells of itself.
struct HostFileSystemFacts {
    bool readOnly = false;
    unsigned long long freeBytes = 0;  // available to an unprivileged user
    unsigned long long freeEntries = 0;
    bool entriesCounted = true;  // false where the file system keeps no count of free entries
};

// The kinds of question, so that tests can count and fail them one kind at a time.
enum class HostQuestion {
    DescribePath,
    CheckAccess,
    DescribeFileSystem,
    ResolveLinks,
    OpenWithoutWaiting,
    OpenRefusal,
    LockHolders,
};

// The questions a dry run asks the host beyond the calls of a run. None of
// them changes anything: no create, no write, and no open that could wait for
// a peer.
class HostQuestions {
  public:
    virtual ~HostQuestions() = default;

    // stat and lstat of a path; a link that leads nowhere is an entry of kind Other.
    virtual HostResult describePath(const std::string& path, HostFileFacts& facts) = 0;
    // Whether the process's effective ids may access a path (R_OK, W_OK, X_OK);
    // the host's refusal (EACCES, EROFS, EPERM for an immutable entry) is the answer.
    virtual HostResult checkAccess(const std::string& path, int mode) = 0;
    virtual HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) = 0;
    // The path with every link followed, as an absolute path.
    virtual HostResult resolveLinks(const std::string& path, std::string& resolved) = 0;
    // Opens an existing file without waiting for a peer or a carrier; the value
    // is a descriptor (closed through HostFiles) whose reads answer EAGAIN rather than wait.
    virtual HostResult openWithoutWaiting(const std::string& path, bool forWriting) = 0;
    // Which rule of the host's opens, if any, refuses a path to the run now.
    virtual HostResult openRefusal(const std::string& path, bool forWriting,
                                   OpenRefusal& refusal) = 0;
    // The other processes that hold a lock on the file or directory a path
    // names now, as the host's lock table shows them, without taking or waiting
    // for a lock; the value is their number. ENOSYS where the host keeps no
    // such table to look at.
    virtual HostResult lockHolders(const std::string& path, std::vector<long>& processes) = 0;
};

// The answers of the machine the program is built for.
std::unique_ptr<HostQuestions> nativeQuestions();

}  // namespace greldock
