// The host calls greldock-door makes beyond those of a run: the node lock on a
// directory, and the temporary file that replaces a drop file in one step.

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host_files.h"
#include "platform/posix_calls.h"

namespace greldock {

namespace {

// A name no DOS path can reach (it starts with a dot), different for every
// process and every attempt.
std::string temporaryName(unsigned attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const pid_t process = getpid();
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(process) << 20) ^ (attempt * 2654435761UL);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".greldock-door-" + std::to_string(process) + "-";
    for (int i = 0; i < 6; ++i) {
        name += digits[mixed % 36];
        mixed /= 36;
    }
    return name;
}

}  // namespace

HostResult PosixFiles::lockDirectory(const std::string& path) {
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

HostResult PosixFiles::createTemporary(const std::string& directory, std::string& path) {
    // Created as any new file is, so the mode mask of the BBS's user applies.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = directory + "/" + temporaryName(attempt);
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

HostResult PosixFiles::openForAppending(const std::string& path) {
    return fromCall(withoutInterruption(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); }));
}

HostResult PosixFiles::rename(const std::string& from, const std::string& to) {
    return fromCall(::rename(from.c_str(), to.c_str()));
}

HostResult PosixFiles::remove(const std::string& path) {
    return fromCall(::unlink(path.c_str()));
}

}  // namespace greldock
