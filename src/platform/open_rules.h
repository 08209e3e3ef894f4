#pragma once

#include <string>

namespace greldock {

// Why the host layer will not open a file: the rules that keep a run from
// waiting for ever on what it opens, and from writing through a name that
// another user put in a directory they may write in. Each refusal fails the
// open as an access refusal does (EACCES); None where the open may go ahead.
enum class OpenRefusal {
    None,
    // Reading: anything but a regular file, since a FIFO or a socket waits
    // for a peer and a device may never end.
    NotAFileToRead,
    // Writing: anything but a regular file or a character device.
    NotAFileToWrite,
    // In a directory others may write in: a symbolic link that belongs to
    // neither the user running the program nor the directory's owner.
    ForeignLink,
    // In a directory others may write in: a regular file with more than one
    // link, which may be another name of any file of the user.
    SeveralLinks,
};

// What the rules say now of opening a path, for a program that explains a
// run before it is made; the open itself looks again and also refuses a file
// that was swapped for another between its look and its open.
OpenRefusal openRefusalOf(const std::string& path, bool forWriting);

}  // namespace greldock
