// The host calls greldock-door makes beyond those of a run: the node lock on a
// directory, and the temporary file that replaces a drop file in one step.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_path.h"
#include "platform/posix_calls.h"
#include "platform/shared_directory.h"

namespace greldock {

namespace {

constexpr std::string_view temporaryPrefix = ".greldock-door-";
constexpr std::size_t temporarySuffixLength = 6;

// A name no DOS path can reach (it starts with a dot), different for every
// process and every attempt.
std::string temporaryName(unsigned attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const pid_t process = getpid();
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(process) << 20) ^ (attempt * 2654435761UL);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = std::string(temporaryPrefix) + std::to_string(process) + "-";
    for (std::size_t i = 0; i < temporarySuffixLength; ++i) {
        name += digits[mixed % 36];
        mixed /= 36;
    }
    return name;
}

}  // namespace

std::optional<long> temporaryFileProcess(std::string_view name) {
    if (!name.starts_with(temporaryPrefix))
        return std::nullopt;
    name.remove_prefix(temporaryPrefix.size());
    std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
        name.size() - dash - 1 != temporarySuffixLength)
        return std::nullopt;
    long process = 0;
    for (char digit : name.substr(0, dash)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        process = process * 10 + (digit - '0');
    }
    return process;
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

HostResult PosixSharedDirectory::lockDirectory(const std::string& path) {
    long descriptor = withoutInterruption(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        return HostResult::failure(errno);
    int fd = static_cast<int>(descriptor);
    if (withoutInterruption([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        int error = errno;
        ::close(fd);
        return HostResult::failure(error);
    }
    return HostResult::success(fd);
}

HostResult PosixSharedDirectory::createTemporary(const std::string& directory, std::string& path) {
    // Created as any new file is, so the mode mask of the BBS's user applies.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = joinHostPath(directory, temporaryName(attempt));
        long descriptor = withoutInterruption([&] {
            return ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

HostResult PosixSharedDirectory::openForAppending(const std::string& path) {
    return fromCall(withoutInterruption(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); }));
}

HostResult PosixSharedDirectory::rename(const std::string& from, const std::string& to) {
    return fromCall(::rename(from.c_str(), to.c_str()));
}

HostResult PosixSharedDirectory::remove(const std::string& path) {
    return fromCall(::unlink(path.c_str()));
}

}  // namespace greldock
