// The opens of the program's files: none of them waits, and none writes
// through a name another user could have put in a directory they may write in.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/host_path.h"
#include "platform/open_rules.h"
#include "platform/posix_calls.h"

namespace greldock {

namespace {

// The error every refusal of the rules fails with: an access refusal.
constexpr int refusedError = EACCES;

// What a look at a name before its open found.
struct Look {
    int entryError = 0;  // the refusal of the look at the name itself, 0 for none
    NameLook name;
    bool isLink = false;
    bool shared = false;  // users other than this process's may write in its directory
    uid_t user = 0;       // this process's effective user
    uid_t directoryOwner = 0;
};

// Whether another user can change the names of a directory: a write bit for
// its group or for everyone (sticky or not, since the sticky bit still lets
// anyone add a name), or an owner other than this process's user.
bool writableByOthers(const struct stat& directory, uid_t user) {
    return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0 || directory.st_uid != user;
}

// The directory is looked at on every open, even where the name's look was
// kept: another user who may write in the one above it could have put a
// directory of their own in its place.
Look lookAt(const std::string& path, uid_t user, const NameLook* justLooked) {
    Look look;
    look.user = user;
    if (justLooked != nullptr) {
        look.name = *justLooked;
    } else if (int error = lookAtName(path, look.name); error != 0) {
        look.entryError = error;
        return look;
    }
    look.isLink = S_ISLNK(look.name.entry.st_mode);
    std::string directory = hostDirectoryOf(path);
    struct stat status {};
    // A directory that cannot be looked at is taken as shared: the rules then
    // ask more of the file, never less.
    if (::stat(directory.empty() ? "." : directory.c_str(), &status) != 0) {
        look.shared = true;
        look.directoryOwner = user;
    } else {
        look.shared = writableByOthers(status, user);
        look.directoryOwner = status.st_uid;
    }
    return look;
}

// The kernel's rule for links in sticky directories, applied in every
// directory another user may write in.
bool isForeignLink(const Look& look) {
    return look.shared && look.isLink && look.name.entry.st_uid != look.user &&
           look.name.entry.st_uid != look.directoryOwner;
}

bool hasSeveralLinks(const Look& look, const struct stat& file) {
    return look.shared && S_ISREG(file.st_mode) && file.st_nlink > 1;
}

OpenRefusal writeRefusal(const Look& look) {
    if (isForeignLink(look))
        return OpenRefusal::ForeignLink;
    if (!S_ISREG(look.name.target.st_mode) && !S_ISCHR(look.name.target.st_mode))
        return OpenRefusal::NotAFileToWrite;
    if (hasSeveralLinks(look, look.name.target))
        return OpenRefusal::SeveralLinks;
    return OpenRefusal::None;
}

bool isReadable(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);
}

// Opens without waiting for a peer or a carrier and without taking a terminal.
HostResult openWithoutWaiting(const std::string& path, int flags, mode_t mode = 0) {
    return fromCall(withoutInterruption(
        [&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode); }));
}

// Reads and writes of the file wait again as those of a file on disk do. The
// flags are the open's own, so they need not be asked for first.
HostResult waitingAgain(int descriptor, int openFlags) {
    if (::fcntl(descriptor, F_SETFL, openFlags & ~O_NONBLOCK) != 0) {
        int error = errno;
        ::close(descriptor);
        return HostResult::failure(error);
    }
    return HostResult::success(descriptor);
}

// Whether a descriptor stands for the file a look saw. A file's kind is asked
// too, since a number freed by the removal of one file may be given to the
// next one made, a FIFO say.
bool sameFileOfSameKind(const struct stat& opened, const struct stat& looked) {
    return sameFile(opened, looked) && (opened.st_mode & S_IFMT) == (looked.st_mode & S_IFMT);
}

HostResult refusedAfterOpen(int descriptor) {
    ::close(descriptor);
    return HostResult::failure(refusedError);
}

// Whether the file a descriptor stands for is the one the look found: a name
// swapped for another between the look and the open is caught here.
bool stillLookedAt(int descriptor, const std::string& path, const Look& look, struct stat& opened) {
    if (::fstat(descriptor, &opened) != 0 || !sameFileOfSameKind(opened, look.name.target))
        return false;
    if (hasSeveralLinks(look, opened))
        return false;
    if (!look.isLink || !look.shared)
        return true;
    // The link followed must still be the one judged, with the same owner.
    struct stat again {};
    return ::lstat(path.c_str(), &again) == 0 && sameFile(again, look.name.entry) &&
           again.st_uid == look.name.entry.st_uid;
}

// The open of a name looked at, or nothing when the name led elsewhere by the
// time of the open.
std::optional<HostResult> openLookedAt(const std::string& path, const Look& look, int flags,
                                       struct stat* status) {
    // A name that was no link when looked at must not be followed as one now.
    bool noFollow = look.shared && !look.isLink;
    HostResult opened = openWithoutWaiting(path, flags | (noFollow ? O_NOFOLLOW : 0));
    if (!opened.ok())
        return noFollow && opened.error == ELOOP ? HostResult::failure(refusedError) : opened;
    int descriptor = static_cast<int>(opened.value);
    struct stat found {};
    if (!stillLookedAt(descriptor, path, look, found)) {
        ::close(descriptor);
        return std::nullopt;
    }
    if (status != nullptr)
        *status = found;
    return waitingAgain(descriptor, flags);
}

// A new file: O_EXCL follows no link, so the file is the one made here.
HostResult createNew(const std::string& path, int accessFlags) {
    HostResult created = openWithoutWaiting(path, accessFlags | O_CREAT | O_EXCL, 0666);
    if (!created.ok())
        return created;
    return waitingAgain(static_cast<int>(created.value), accessFlags);
}

// A link that leads nowhere, followed to make the file it names: the file
// made must be a regular file with one link, whatever stood there meanwhile.
HostResult createThroughLink(const std::string& path, int accessFlags) {
    HostResult opened = openWithoutWaiting(path, accessFlags | O_CREAT, 0666);
    if (!opened.ok())
        return opened;
    int descriptor = static_cast<int>(opened.value);
    struct stat made {};
    if (::fstat(descriptor, &made) != 0 || !S_ISREG(made.st_mode) || made.st_nlink > 1)
        return refusedAfterOpen(descriptor);
    return waitingAgain(descriptor, accessFlags);
}

// The open to read of a name looked at: refused unless the look and the
// descriptor saw the same file.
HostResult openToReadLookedAt(const std::string& path, const struct stat& looked,
                              struct stat* openedFile) {
    if (!isReadable(looked.st_mode))
        return HostResult::failure(refusedError);
    HostResult opened = openWithoutWaiting(path, O_RDONLY);
    if (!opened.ok())
        return opened;
    int descriptor = static_cast<int>(opened.value);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !sameFileOfSameKind(status, looked))
        return refusedAfterOpen(descriptor);
    if (openedFile != nullptr)
        *openedFile = status;
    return waitingAgain(descriptor, O_RDONLY);
}

}  // namespace

int lookAtName(const std::string& path, NameLook& look) {
    if (::lstat(path.c_str(), &look.entry) != 0)
        return errno;
    look.target = look.entry;
    look.targetError = 0;
    if (S_ISLNK(look.entry.st_mode) && ::stat(path.c_str(), &look.target) != 0)
        look.targetError = errno;
    return 0;
}

// A look made earlier serves only where it leads to the file now open: every
// other outcome is judged on a look made now, so that no refusal rests on
// what a name was.
HostResult openToRead(const std::string& path, struct stat* openedFile,
                      const struct stat* justLooked) {
    if (justLooked != nullptr) {
        HostResult opened = openToReadLookedAt(path, *justLooked, openedFile);
        if (opened.ok())
            return opened;
    }
    struct stat looked {};
    if (::stat(path.c_str(), &looked) != 0)
        return HostResult::failure(errno);
    return openToReadLookedAt(path, looked, openedFile);
}

namespace {

std::optional<HostResult> lookAndOpen(const std::string& path, int accessFlags, bool createMissing,
                                      uid_t user, struct stat* status, const NameLook* justLooked) {
    Look look = lookAt(path, user, justLooked);
    if (look.entryError == ENOENT && createMissing) {
        HostResult created = createNew(path, accessFlags);
        // Another process made the name meanwhile: that file is judged as any other.
        if (created.ok() || created.error != EEXIST)
            return created;
        look = lookAt(path, user, nullptr);
    }
    if (look.entryError != 0)
        return HostResult::failure(look.entryError);
    if (isForeignLink(look))
        return HostResult::failure(refusedError);
    if (look.name.targetError != 0) {
        // Where others may swap the link, the file it would make could be anywhere.
        if (look.name.targetError == ENOENT && createMissing && !look.shared)
            return createThroughLink(path, accessFlags);
        if (look.name.targetError == ENOENT && createMissing)
            return HostResult::failure(refusedError);
        return HostResult::failure(look.name.targetError);
    }
    // A directory refuses as the host's own open of one for writing does.
    if (S_ISDIR(look.name.target.st_mode))
        return HostResult::failure(EISDIR);
    if (writeRefusal(look) != OpenRefusal::None)
        return HostResult::failure(refusedError);
    return openLookedAt(path, look, accessFlags, status);
}

}  // namespace

// Another node puts its new file in the old one's place between a look and
// an open now and then, so a name that changed is looked at again, a few
// times; one that changes without end is refused as any swapped name is.
// A look made before, as for reading, serves only where it leads to the file
// now open.
HostResult openToWrite(const std::string& path, int accessFlags, bool createMissing, uid_t user,
                       struct stat* opened, const NameLook* justLooked) {
    if (justLooked != nullptr) {
        std::optional<HostResult> result =
            lookAndOpen(path, accessFlags, createMissing, user, opened, justLooked);
        if (result && result->ok())
            return *result;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (std::optional<HostResult> result =
                lookAndOpen(path, accessFlags, createMissing, user, opened, nullptr))
            return *result;
    }
    return HostResult::failure(refusedError);
}

OpenRefusal openRefusalOf(const std::string& path, bool forWriting) {
    if (!forWriting) {
        struct stat looked {};
        bool found = ::stat(path.c_str(), &looked) == 0;
        return found && !isReadable(looked.st_mode) ? OpenRefusal::NotAFileToRead
                                                    : OpenRefusal::None;
    }
    Look look = lookAt(path, ::geteuid(), nullptr);
    if (look.entryError != 0)
        return OpenRefusal::None;
    if (isForeignLink(look))
        return OpenRefusal::ForeignLink;
    if (look.name.targetError != 0)
        return OpenRefusal::None;
    return writeRefusal(look);
}

}  // namespace greldock
