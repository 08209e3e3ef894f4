// The questions a dry run asks the real host.

#include "check/posix_questions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lock_table.h"
#include "platform/posix_calls.h"

namespace greldock {

namespace {

HostFileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return HostFileKind::Regular;
    if (S_ISDIR(mode))
        return HostFileKind::Directory;
    if (S_ISFIFO(mode))
        return HostFileKind::Fifo;
    if (S_ISCHR(mode))
        return HostFileKind::CharacterDevice;
    if (S_ISBLK(mode))
        return HostFileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return HostFileKind::Socket;
    return HostFileKind::Other;
}

}  // namespace

HostResult PosixQuestions::describePath(const std::string& path, HostFileFacts& facts) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0)
        return HostResult::failure(errno);
    facts.isLink = S_ISLNK(own.st_mode);
    if (facts.isLink) {
        char target[PATH_MAX];
        ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return HostResult::failure(errno);
        facts.linkTarget.assign(target, static_cast<std::size_t>(length));
    }
    struct stat target = own;
    if (facts.isLink && ::stat(path.c_str(), &target) != 0) {
        // A link that leads nowhere is still an entry of its directory.
        if (errno != ENOENT)
            return HostResult::failure(errno);
        facts.kind = HostFileKind::Other;
        facts.size = 0;
        return HostResult::success();
    }
    facts.kind = kindOf(target.st_mode);
    facts.size = static_cast<long long>(target.st_size);
    return HostResult::success();
}

HostResult PosixQuestions::checkAccess(const std::string& path, int mode) {
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0)
        return HostResult::failure(errno);
    return HostResult::success();
}

HostResult PosixQuestions::describeFileSystem(const std::string& path, HostFileSystemFacts& facts) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0)
        return HostResult::failure(errno);
    facts.readOnly = (status.f_flag & ST_RDONLY) != 0;
    facts.freeBytes = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    facts.freeEntries = status.f_favail;
    // File systems that make entries as they need them (btrfs, tmpfs without a
    // limit on some kernels) say they have no entries at all.
    facts.entriesCounted = status.f_files != 0;
    return HostResult::success();
}

HostResult PosixQuestions::resolveLinks(const std::string& path, std::string& resolved) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return HostResult::failure(errno);
    resolved = real;
    std::free(real);
    return HostResult::success();
}

// The run's own open without its lock: the same rules refuse the same files.
HostResult PosixQuestions::openWithoutWaiting(const std::string& path, bool forWriting) {
    return forWriting ? openToWrite(path, O_WRONLY, false, ::geteuid()) : openToRead(path);
}

HostResult PosixQuestions::openRefusal(const std::string& path, bool forWriting,
                                       OpenRefusal& refusal) {
    refusal = openRefusalOf(path, forWriting);
    return HostResult::success();
}

// Linux shows every lock of the system in /proc/locks, the device of a file
// by its major and minor numbers.
HostResult PosixQuestions::lockHolders(const std::string& path, std::vector<long>& processes) {
    processes.clear();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return HostResult::failure(errno);
    std::ifstream table("/proc/locks");
    if (!table)
        return HostResult::failure(ENOSYS);
    std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    const long self = getpid();
    for (const LockTableEntry& entry : parseLockTable(text)) {
        if (entry.waiting || entry.process == self)
            continue;
        // A table read while other processes lock and unlock can show one
        // lock twice; a holder is named once.
        if (entry.isOn(major(status.st_dev), minor(status.st_dev), status.st_ino) &&
            std::find(processes.begin(), processes.end(), entry.process) == processes.end())
            processes.push_back(entry.process);
    }
    return HostResult::success(static_cast<long>(processes.size()));
}

std::unique_ptr<HostQuestions> nativeQuestions() {
    return std::make_unique<PosixQuestions>();
}

}  // namespace greldock
