// The host calls greldock-door makes beyond those of a run: the node lock on a
// directory, and the temporary file that replaces a drop file in one step.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_path.h"
#include "platform/lock_table.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"

namespace greldock {

namespace {

// A small file of the kernel's, read whole with plain calls: an ifstream
// would link the C++ streams and their locales into greldock-door, a third
// more program for it to start.
std::optional<std::string> kernelFile(const char* path) {
    int descriptor =
        static_cast<int>(withoutInterruption([&] { return ::open(path, O_RDONLY | O_CLOEXEC); }));
    if (descriptor < 0)
        return std::nullopt;
    std::string text;
    std::array<char, 4096> block;
    long got = 0;
    while ((got = withoutInterruption(
                [&] { return ::read(descriptor, block.data(), block.size()); })) > 0)
        text.append(block.data(), static_cast<std::size_t>(got));
    ::close(descriptor);
    if (got < 0)
        return std::nullopt;
    return text;
}

}  // namespace

std::string temporaryName(unsigned attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return temporaryFileName(static_cast<unsigned long>(getpid()),
                             static_cast<unsigned long>(now.tv_nsec), attempt);
}

HostResult PosixSharedDirectory::processExists(long process) {
    if (process <= 0)
        return HostResult::success(0);
    if (::kill(static_cast<pid_t>(process), 0) == 0)
        return HostResult::success(1);
    // A process of another user still exists: only its signals are refused.
    if (errno == EPERM)
        return HostResult::success(1);
    if (errno == ESRCH)
        return HostResult::success(0);
    return HostResult::failure(errno);
}

HostResult PosixSharedDirectory::lockDirectory(const std::string& path,
                                               std::chrono::steady_clock::time_point deadline) {
    long descriptor = withoutInterruption(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        return HostResult::failure(errno);
    int fd = static_cast<int>(descriptor);
    HostResult locked = lockExclusively(fd, deadline);
    if (!locked.ok()) {
        ::close(fd);
        return locked;
    }
    return HostResult::success(fd);
}

HostResult PosixSharedDirectory::createTemporary(const std::string& directory, std::string& path) {
    // Private at first: the caller's details go into it before matchAccess
    // gives it the access of the file it replaces, and a descriptor opened
    // meanwhile would keep reading them whatever the mode became.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = joinHostPath(directory, temporaryName(attempt));
        long descriptor = withoutInterruption([&] {
            return ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (descriptor >= 0) {
            path = candidate;
            return HostResult::success(descriptor);
        }
        if (errno != EEXIST)
            return HostResult::failure(errno);
    }
    return HostResult::failure(EEXIST);
}

HostResult PosixSharedDirectory::matchAccess(int descriptor, const std::string& model) {
    struct stat old {};
    bool found = ::lstat(model.c_str(), &old) == 0;
    if (!found && errno != ENOENT)
        return HostResult::failure(errno);
    bool replacesFile = found && S_ISREG(old.st_mode);
    if (!replacesFile) {
        // A new file, or one in place of a link: the mode mask of the BBS's user applies.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return fromCall(::fchmod(descriptor, 0666 & ~mask));
    }
    mode_t mode = old.st_mode & 0777;
    // The new file mostly has the old one's group already, and giving a file
    // what it has would write its inode to the journal for nothing.
    struct stat made {};
    if (::fstat(descriptor, &made) != 0)
        return HostResult::failure(errno);
    if (made.st_gid != old.st_gid &&
        ::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // A group the user is no member of cannot be given; the group's rights
        // then go too, or they would open the file to the user's own group.
        if (errno != EPERM)
            return HostResult::failure(errno);
        mode &= ~static_cast<mode_t>(S_IRWXG);
    }
    if ((made.st_mode & 07777) == mode)
        return HostResult::success();
    return fromCall(::fchmod(descriptor, mode));
}

HostResult PosixSharedDirectory::openForAppending(const std::string& path) {
    return openToWrite(path, O_WRONLY | O_APPEND, true, ::geteuid());
}

HostResult PosixSharedDirectory::rename(const std::string& from, const std::string& to) {
    return fromCall(::rename(from.c_str(), to.c_str()));
}

HostResult PosixSharedDirectory::remove(const std::string& path) {
    return fromCall(::unlink(path.c_str()));
}

namespace {

// The path under which a process has a file of this device and inode open.
std::optional<std::string> openFileOf(long process, const LockTableEntry& file) {
    const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
    std::vector<std::string> names;
    if (!PosixFiles().listDirectory(descriptors, names).ok())
        return std::nullopt;
    for (const std::string& name : names) {
        std::string link = descriptors + "/" + name;
        struct stat status {};
        if (::stat(link.c_str(), &status) != 0 ||
            !file.isOn(major(status.st_dev), minor(status.st_dev), status.st_ino))
            continue;
        std::array<char, PATH_MAX> target{};
        ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
        if (length > 0)
            return std::string(target.data(), static_cast<std::size_t>(length));
    }
    return std::nullopt;
}

}  // namespace

// Linux's lock table shows the holder of the directory's lock and the lock
// it waits for, and the holder's open descriptors the path of that file.
std::optional<std::string> PosixSharedDirectory::lockAwaitedByHolder(const std::string& directory) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0)
        return std::nullopt;
    std::optional<std::string> text = kernelFile("/proc/locks");
    if (!text)
        return std::nullopt;
    std::vector<LockTableEntry> entries = parseLockTable(*text);
    for (const LockTableEntry& holder : entries) {
        if (holder.waiting || holder.process <= 0 ||
            !holder.isOn(major(status.st_dev), minor(status.st_dev), status.st_ino))
            continue;
        for (const LockTableEntry& awaited : entries) {
            if (!awaited.waiting || awaited.process != holder.process)
                continue;
            if (std::optional<std::string> path = openFileOf(holder.process, awaited))
                return path;
        }
    }
    return std::nullopt;
}

std::unique_ptr<SharedDirectory> nativeSharedDirectory() {
    return std::make_unique<PosixSharedDirectory>();
}

}  // namespace greldock
