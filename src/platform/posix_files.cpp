#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host_error.h"
#include "platform/host_path.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"

namespace greldock {

namespace {

void describeStatus(const struct stat& status, HostEntry& entry) {
    entry.isDirectory = S_ISDIR(status.st_mode);
    entry.readOnly = (status.st_mode & 0222) == 0;
    entry.identity = {status.st_dev, status.st_ino};
}

void wakeLockWait(int /*signal*/) {}

// Whether the name no longer leads to the file open on the descriptor, but to
// another one; a name that leads nowhere now is left to the open as it was.
// The file a descriptor stands for never changes, so the look its open made
// (where there is one) tells it.
bool replacedSinceOpen(int descriptor, const std::string& path, const struct stat* atOpen) {
    struct stat opened {};
    if (atOpen != nullptr)
        opened = *atOpen;
    else if (::fstat(descriptor, &opened) != 0)
        return false;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return false;
    return !sameFile(opened, named);
}

// A file can be replaced by a new one without a change anyone could see only
// when it is a regular file of this user that no link leads to and no other
// name shares: a new file would leave a link or another name on the old one.
bool replaceableUnseen(const struct stat& old, const std::string& path, uid_t user) {
    struct stat named {};
    return S_ISREG(old.st_mode) && old.st_nlink == 1 && old.st_uid == user &&
           ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && sameFile(named, old);
}

// Gives a new file the permissions and group of the one it replaces.
bool takesAccessOf(int replacement, const struct stat& old) {
    struct stat made {};
    if (::fstat(replacement, &made) != 0)
        return false;
    if (made.st_gid != old.st_gid && ::fchown(replacement, static_cast<uid_t>(-1), old.st_gid) != 0)
        return false;
    // Made with the old permissions, which the umask may have narrowed.
    return (made.st_mode & 0777) == (old.st_mode & 0777) ||
           ::fchmod(replacement, old.st_mode & 0777) == 0;
}

// The kernel's name of an open descriptor.
std::string descriptorName(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// Whether the host names descriptors so (it has /proc), asked once a process.
bool descriptorsHaveNames() {
    static const bool named = ::access("/proc/self/fd", F_OK) == 0;
    return named;
}

// Interrupts a blocking lock at the deadline: the lock call then fails with
// EINTR. The timer fires again every few milliseconds after the deadline, in
// case its first signal came in the moment before the lock call began.
class LockAlarm {
  public:
    explicit LockAlarm(std::chrono::steady_clock::duration left) {
        struct sigaction wake {};
        wake.sa_handler = wakeLockWait;
        sigemptyset(&wake.sa_mask);
        wake.sa_flags = 0;  // no restart: the lock call must give up
        sigaction(SIGALRM, &wake, &saved_);
        auto microseconds = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(left).count());
        itimerval timer{};
        timer.it_value.tv_sec = static_cast<time_t>(microseconds / 1000000);
        timer.it_value.tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
        timer.it_interval.tv_usec = 5000;
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    LockAlarm(const LockAlarm&) = delete;
    LockAlarm& operator=(const LockAlarm&) = delete;
    ~LockAlarm() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &saved_, nullptr);
    }

  private:
    struct sigaction saved_ {};
};

}  // namespace

// A look at a name is most often followed at once by the open of it, which
// then takes this look as its own first one.
HostResult PosixFiles::inspect(const std::string& path, HostEntry& entry) {
    justLooked_.reset();
    NameLook look;
    if (int error = lookAtName(path, look); error != 0)
        return HostResult::failure(error);
    if (look.targetError != 0)
        return HostResult::failure(look.targetError);
    describeStatus(look.target, entry);
    justLooked_ = JustLooked{path, look};
    return HostResult::success();
}

std::optional<NameLook> PosixFiles::takeJustLooked(const std::string& path) {
    std::optional<JustLooked> looked = std::move(justLooked_);
    justLooked_.reset();
    if (looked && looked->path == path)
        return looked->look;
    return std::nullopt;
}

HostResult PosixFiles::findEntry(const std::string& path) {
    justLooked_.reset();
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return HostResult::failure(errno);
    return HostResult::success();
}

// The look at a file the open for reading has just made answers the look at
// its descriptor that follows: the host would tell nothing new.
HostResult PosixFiles::describe(int descriptor, HostEntry& entry) {
    if (justOpened_ && justOpened_->descriptor == descriptor) {
        entry = justOpened_->entry;
        justOpened_.reset();
        return HostResult::success();
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return HostResult::failure(errno);
    describeStatus(status, entry);
    return HostResult::success();
}

// Read with getdents64 into a buffer on the stack rather than through
// opendir and readdir, which look at the directory once more and take their
// buffer from the heap: a run that reads a directory or two pays for neither.
// The buffer is as large as readdir's, so a large directory takes no more
// reads than it did.
namespace {

int openDirectory(const std::string& path) {
    return static_cast<int>(withoutInterruption(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); }));
}

}  // namespace

HostResult PosixFiles::checkListable(const std::string& path) {
    justLooked_.reset();
    int directory = openDirectory(path);
    if (directory < 0)
        return HostResult::failure(errno);
    ::close(directory);
    return HostResult::success();
}

HostResult PosixFiles::listDirectory(const std::string& path, std::vector<std::string>& names) {
    justLooked_.reset();
    int directory = openDirectory(path);
    if (directory < 0)
        return HostResult::failure(errno);
    names.clear();
    names.reserve(16);  // a BBS directory's names mostly fit without a reallocation
    std::array<char, 32768> entries;
    int error = 0;
    while (true) {
        long got = withoutInterruption(
            [&] { return ::getdents64(directory, entries.data(), entries.size()); });
        // A directory removed while it is read ends there, as readdir has it.
        if (got <= 0) {
            error = got < 0 && errno != ENOENT ? errno : 0;
            break;
        }
        // Each entry tells its own length; its name is NUL-terminated.
        for (long at = 0; at < got;) {
            const char* entry = entries.data() + at;
            unsigned short length = 0;
            std::memcpy(&length, entry + offsetof(struct dirent64, d_reclen), sizeof length);
            names.emplace_back(entry + offsetof(struct dirent64, d_name));
            at += length;
        }
    }
    ::close(directory);
    if (error != 0)
        return HostResult::failure(error);
    return HostResult::success();
}

// BBS nodes may run at once on one display directory. A file opened for
// writing is held under an exclusive lock until its descriptor is closed, so
// two runs never mix their bytes in one file: the second waits, then writes as
// if it had started after the first ended. The wait is bounded, so a program
// that keeps a lock cannot hold the caller for ever; a host that cannot lock
// the file (a file system without locks) leaves the run as it was without them.
// The node that held the lock may have put a new file in the old one's place
// meanwhile: the lock of a file no name reaches is worth nothing, so the open
// is made again on the file that now bears the name.
HostResult PosixFiles::lockedForWriting(const std::string& path, HostResult opened,
                                        const struct stat* atOpen) const {
    struct stat status {};
    const auto deadline = lockDeadline_.value_or(std::chrono::steady_clock::now() + lockWait_);
    // Each new file met is a whole run of another node, so a few suffice;
    // one that changes without end counts as a lock held.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!opened.ok())
            return opened;
        int descriptor = static_cast<int>(opened.value);
        HostResult locked = lockExclusively(descriptor, deadline);
        if (!locked.ok() && isLockHeld(locked.error)) {
            ::close(descriptor);
            return locked;
        }
        if (!locked.ok() || !replacedSinceOpen(descriptor, path, atOpen))
            return opened;
        ::close(descriptor);
        opened = openToWrite(path, O_WRONLY, false, user_, &status);
        atOpen = &status;
    }
    if (opened.ok())
        ::close(static_cast<int>(opened.value));
    return HostResult::failure(EWOULDBLOCK);
}

HostResult lockExclusively(int descriptor, std::chrono::steady_clock::time_point deadline) {
    if (withoutInterruption([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) == 0)
        return HostResult::success();
    if (errno != EWOULDBLOCK)
        return HostResult::failure(errno);
    for (;;) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return HostResult::failure(EWOULDBLOCK);
        // Another signal may end the wait early too: the loop then waits on.
        LockAlarm alarm(left);
        if (::flock(descriptor, LOCK_EX) == 0)
            return HostResult::success();
        if (errno != EINTR)
            return HostResult::failure(errno);
    }
}

HostResult PosixFiles::openForReading(const std::string& path) {
    std::optional<NameLook> looked = takeJustLooked(path);
    struct stat status {};
    HostResult opened = openToRead(path, &status, looked ? &looked->target : nullptr);
    if (opened.ok()) {
        HostEntry entry;
        describeStatus(status, entry);
        justOpened_ = JustOpened{static_cast<int>(opened.value), entry};
    }
    return opened;
}

HostResult PosixFiles::openForWriting(const std::string& path) {
    std::optional<NameLook> looked = takeJustLooked(path);
    struct stat status {};
    HostResult opened =
        openToWrite(path, O_WRONLY, false, user_, &status, looked ? &*looked : nullptr);
    return lockedForWriting(path, opened, opened.ok() ? &status : nullptr);
}

HostResult PosixFiles::create(const std::string& path) {
    justLooked_.reset();
    return lockedForWriting(path, fromCall(withoutInterruption([&] {
                                return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                              0666);
                            })),
                            nullptr);
}

HostResult PosixFiles::read(int descriptor, void* buffer, std::size_t size) {
    return fromCall(withoutInterruption([&] { return ::read(descriptor, buffer, size); }));
}

HostResult PosixFiles::write(int descriptor, const void* buffer, std::size_t size) {
    return fromCall(withoutInterruption([&] { return ::write(descriptor, buffer, size); }));
}

HostResult PosixFiles::truncate(int descriptor) {
    return fromCall(withoutInterruption([&] { return ::ftruncate(descriptor, 0); }));
}

HostResult PosixFiles::close(int descriptor) {
    if (justOpened_ && justOpened_->descriptor == descriptor)
        justOpened_.reset();
    // A close interrupted by a signal has still released the descriptor on Linux,
    // so it must not be repeated.
    return fromCall(::close(descriptor));
}

// The new file has no name until its commit, so that a run killed before it
// leaves nothing behind; the commit then gives it one through the kernel's
// name for the descriptor, which only a host with /proc has.
HostResult PosixFiles::openReplacement(int descriptor, const std::string& path) {
    justLooked_.reset();
    struct stat old {};
    if (::fstat(descriptor, &old) != 0)
        return HostResult::failure(errno);
    if (!descriptorsHaveNames() || !replaceableUnseen(old, path, user_))
        return HostResult::failure(ENOTSUP);
    std::string directory = hostDirectoryOf(path);
    int replacement = static_cast<int>(withoutInterruption([&] {
        return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, old.st_mode & 0777);
    }));
    if (replacement < 0)
        return HostResult::failure(errno);
    if (!takesAccessOf(replacement, old)) {
        ::close(replacement);
        return HostResult::failure(ENOTSUP);
    }
    return HostResult::success(replacement);
}

// Named first, since a link cannot take a name in use, then renamed over the
// old file in one step. The name is one per file and one no DOS path reaches:
// only the holder of the file's lock commits, so the name is free but for the
// file of a run killed between the two steps, which is put aside here.
HostResult PosixFiles::commitReplacement(int replacement, const std::string& path) {
    justLooked_.reset();
    std::string source = descriptorName(replacement);
    std::string named = joinHostPath(hostDirectoryOf(path), ".greldock-new-" + hostNameOf(path));
    int linked = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == EEXIST && ::unlink(named.c_str()) == 0)
        linked = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0)
        return HostResult::failure(errno);
    if (::rename(named.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(named.c_str());
        return HostResult::failure(error);
    }
    return HostResult::success();
}

std::unique_ptr<HostFiles> nativeFiles() {
    return std::make_unique<PosixFiles>();
}

}  // namespace greldock
