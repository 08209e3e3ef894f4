#pragma once

// What every POSIX call of the platform layer shares: the retry after a signal
// and the turning of a call's return value into a HostResult.

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/host_files.h"

namespace greldock {

// Interrupt keys are ignored for the run, but a signal from elsewhere can still
// interrupt a call; that is not a refusal, so the call is simply made again.
template <typename Call>
long withoutInterruption(Call call) {
    long value;
    do {
        value = call();
    } while (value < 0 && errno == EINTR);
    return value;
}

// A call's value, or the host's error number when the call gave -1.
inline HostResult fromCall(long value) {
    if (value < 0)
        return HostResult::failure(errno);
    return HostResult::success(value);
}

// Whether two looks at the host saw the same file.
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name of temporaryFileName's form for this process and this attempt.
std::string temporaryName(unsigned attempt);

// Takes an exclusive flock on a descriptor, blocking until the deadline at
// the latest rather than looking again and again; EWOULDBLOCK past it. Any
// other refusal is the host's, as flock gave it.
HostResult lockExclusively(int descriptor, std::chrono::steady_clock::time_point deadline);

// What a look at a name saw: the name itself, not followed, and what it
// leads to.
struct NameLook {
    struct stat entry {};
    struct stat target {};  // the entry itself for a name that is no link
    int targetError = 0;    // why what a link leads to could not be looked at; 0 for none
};

// Looks at a name, one call (two for a link): 0, or the host's error number
// when the name itself cannot be looked at.
int lookAtName(const std::string& path, NameLook& look);

// Opens an existing file to read, refused at once unless it is a regular file
// or a directory: the open never waits, and reads of the descriptor wait as
// reads of a file on disk do. Where openedFile is given, it receives what the
// descriptor stands for, as the open looked at it. justLooked, where given,
// is what a look at the name just before saw of the file: the open takes it
// in place of a look of its own where its descriptor stands for that file,
// and looks again on every other outcome.
HostResult openToRead(const std::string& path, struct stat* openedFile = nullptr,
                      const struct stat* justLooked = nullptr);

// Opens a file to write with the access flags given (O_WRONLY, with O_APPEND
// or not), creating it when it is missing and createMissing says so. The
// open never waits, and the file is one the write rules let the program
// (whose effective user is user) write (platform/open_rules.h): the
// descriptor stands for the very file that was looked at. Where opened is
// given and the file was there already, it receives what the descriptor
// stands for, as the open looked at it; a file made here leaves it as it
// was. justLooked, where given, is what a look at the name just before saw:
// it takes the place of the open's first look where that leads to an open
// file, and the open looks again on every other outcome.
HostResult openToWrite(const std::string& path, int accessFlags, bool createMissing, uid_t user,
                       struct stat* opened = nullptr, const NameLook* justLooked = nullptr);

}  // namespace greldock
