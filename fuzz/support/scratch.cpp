/*
 * Builds files in a scratch tree through POSIX calls and records what the tree holds as a map that
 * can be compared with another. A snapshot walks the tree recursively, adding entries under their
 * relative paths to one shared map. A host call that fails where success is needed goes to
 * require, which ends the process, so callers get no error value back.
 */
#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

namespace greldock::fuzzing {

namespace {

// A file of the tree whose modes keep even its owner out (as a fuzzer run by
// a user other than root meets them) is read with the owner's read bit lent
// for the moment.
std::string readOwnFile(const std::string& path, mode_t mode) {
    // The order matters: chmod runs only when the owner bit is off and access is really denied, so
    // root changes nothing. The flag is true only if the chmod worked, and only then is the old
    // mode put back.
    bool lent = (mode & S_IRUSR) == 0 && ::access(path.c_str(), R_OK) != 0 &&
                ::chmod(path.c_str(), (mode & 07777) | S_IRUSR) == 0;
    std::string bytes = readHostFile(path);
    if (lent)
        ::chmod(path.c_str(), mode & 07777);
    return bytes;
}

void snapshotInto(const std::string& top, const std::string& below, TreeSnapshot& tree) {
    std::string directory = below.empty() ? top : top + "/" + below;
    DIR* listing = ::opendir(directory.c_str());
    require(listing != nullptr, "a scratch directory can be listed");
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string relative = below.empty() ? name : below + "/" + name;
        std::string path = top + "/" + relative;
        struct stat status {};
        require(::lstat(path.c_str(), &status) == 0, "a scratch entry can be inspected");
        // The entry is made before its kind is known, so a FIFO or device is still recorded, with
        // its mode alone. Map references stay valid while the recursion below inserts more
        // entries.
        TreeEntry& recorded = tree[relative];
        recorded.mode = status.st_mode & 07777;
        if (S_ISDIR(status.st_mode)) {
            recorded.isDirectory = true;
            snapshotInto(top, relative, tree);
        } else if (S_ISREG(status.st_mode)) {
            recorded.isRegular = true;
            recorded.bytes = readOwnFile(path, status.st_mode);
        } else if (S_ISLNK(status.st_mode)) {
            recorded.isLink = true;
            char target[4096];
            ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            // readlink adds no terminating NUL, so the length it returns bounds the text; a failed
            // call records an empty target.
            recorded.bytes.assign(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        }
    }
    ::closedir(listing);
}

}  // namespace

// The mode is set by chmod at the end because the one given to open is cut by the umask and
// ignored for a file that already exists.
void writeHostFile(const std::string& path, std::string_view bytes, unsigned mode) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require(descriptor >= 0, "a scratch file can be written");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        require(wrote > 0, "a scratch file can be written");
        done += static_cast<std::size_t>(wrote);
    }
    ::close(descriptor);
    ::chmod(path.c_str(), mode);
}

std::string readHostFile(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY);
    require(descriptor >= 0, "a scratch file can be read");
    std::string bytes;
    char block[4096];
    for (;;) {
        ssize_t got = ::read(descriptor, block, sizeof block);
        require(got >= 0, "a scratch file can be read");
        if (got == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
}

void makeHostDirectory(const std::string& path) {
    require(::mkdir(path.c_str(), 0755) == 0, "a scratch directory can be made");
}

TreeSnapshot snapshotTree(const std::string& top) {
    TreeSnapshot tree;
    snapshotInto(top, "", tree);
    return tree;
}

// POSIX open returns the lowest free descriptor, so opening and closing one shows the next number
// without using it up.
int nextFreeDescriptor() {
    int probe = ::open("/dev/null", O_RDONLY);
    require(probe >= 0, "/dev/null can be opened");
    ::close(probe);
    return probe;
}

// With marker "|", "a|b|" gives "a", "b" and an empty last piece. The marker must not be empty, or
// the loop would never advance. The pieces are views into the input, which must outlive them.
std::vector<std::string_view> splitInput(std::string_view input, std::string_view marker) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = input.find(marker);
        if (at == std::string_view::npos) {
            pieces.push_back(input);
            return pieces;
        }
        pieces.push_back(input.substr(0, at));
        input.remove_prefix(at + marker.size());
    }
}

}  // namespace greldock::fuzzing
