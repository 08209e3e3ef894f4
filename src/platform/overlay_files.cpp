/*
 * Lets a run write files while their new content stays in memory and the host's files keep theirs.
 * A path opened for writing or created becomes a held file in files_, and later opens of it use
 * that copy, so a run reads back what it wrote. Other paths are read straight from the host.
 * Callers get descriptors numbered here, each leading through handles_ either to a host descriptor
 * or to a held file with a position of its own. writtenFiles hands out the held files once the run
 * is done with them.
 */
#include "platform/overlay_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace greldock {

namespace {

// Identities of files that exist only in memory: no host device has this number.
constexpr dev_t memoryDevice = static_cast<dev_t>(-1);

// "/bbs/A.BBS" gives "/bbs", and "/A.BBS" gives "/", since cutting at a slash at 0 would leave an
// empty path.
std::string parentOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

std::string nameOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace

// Closes the host descriptors of handles the run left open, so the host must still be usable at
// this point.
OverlayFiles::~OverlayFiles() {
    for (const auto& [descriptor, handle] : handles_) {
        if (handle.hostDescriptor >= 0)
            host_.close(handle.hostDescriptor);
    }
}

// Lists files in the order they were first held, including one opened for writing that got no
// bytes. The pointers lead into files_, so they are good only while this object lives.
std::vector<const OverlayFile*> OverlayFiles::writtenFiles() const {
    std::vector<const OverlayFile*> files;
    for (const std::string& path : order_) files.push_back(&files_.at(path));
    return files;
}

std::optional<std::string> OverlayFiles::hostContent(const std::string& hostPath) {
    HostResult opened = host_.openForReading(hostPath);
    if (!opened.ok())
        return std::nullopt;
    int descriptor = static_cast<int>(opened.value);
    std::string content;
    std::array<char, 4096> chunk;
    HostResult got;
    // Ends on a read of 0 bytes, the end of the file, or on a failure. got outlives the loop so
    // that the two can be told apart after the close.
    while ((got = host_.read(descriptor, chunk.data(), chunk.size())).ok() && got.value > 0) {
        content.append(chunk.data(), static_cast<std::size_t>(got.value));
    }
    host_.close(descriptor);
    // A read that fails midway gives nothing rather than the part read so far.
    if (!got.ok())
        return std::nullopt;
    return content;
}

OverlayFile* OverlayFiles::heldFile(const std::string& path) {
    auto found = files_.find(path);
    return found == files_.end() ? nullptr : &found->second;
}

// The path must not be held yet: callers ask heldFile first. A second call would list the path
// twice in order_ and replace its identity.
OverlayFile& OverlayFiles::hold(const std::string& path, bool existedOnHost,
                                FileIdentity identity) {
    OverlayFile& file = files_[path];
    file.hostPath = path;
    file.existedOnHost = existedOnHost;
    file.identity = identity;
    order_.push_back(path);
    return file;
}

HostResult OverlayFiles::newHandle(Handle handle) {
    // Numbers only go up, so a descriptor kept after its close does not come to mean a later file.
    // They are unrelated to the host's own numbers.
    int descriptor = nextDescriptor_++;
    handles_[descriptor] = handle;
    return HostResult::success(descriptor);
}

OverlayFiles::Handle* OverlayFiles::findHandle(int descriptor) {
    auto found = handles_.find(descriptor);
    return found == handles_.end() ? nullptr : &found->second;
}

std::optional<std::string> OverlayFiles::environment(const std::string& name) {
    return host_.environment(name);
}

std::optional<std::string> OverlayFiles::workingDirectory() {
    return host_.workingDirectory();
}

HostResult OverlayFiles::inspect(const std::string& path, HostEntry& entry) {
    const OverlayFile* file = heldFile(path);
    // A held file that came from the host is still described by the host; only a file created here
    // needs an answer from memory.
    if (file == nullptr || file->existedOnHost)
        return host_.inspect(path, entry);
    entry = HostEntry{};
    entry.identity = file->identity;
    return HostResult::success();
}

HostResult OverlayFiles::describe(int descriptor, HostEntry& entry) {
    Handle* handle = findHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    // A handle on a held file has no host descriptor, so it is described through its path, which
    // gives the same identity a look-up of that path finds.
    if (handle->hostDescriptor >= 0)
        return host_.describe(handle->hostDescriptor, entry);
    return inspect(handle->file->hostPath, entry);
}

HostResult OverlayFiles::listDirectory(const std::string& path, std::vector<std::string>& names) {
    HostResult listed = host_.listDirectory(path, names);
    if (!listed.ok())
        return listed;
    // Adds the files created here, which the host cannot list. Their parent is compared as text,
    // so "/bbs/NEW.TXT" shows up for "/bbs" but not for "/bbs/".
    for (const auto& [hostPath, file] : files_) {
        if (file.existedOnHost || parentOf(hostPath) != path)
            continue;
        std::string name = nameOf(hostPath);
        // The host may have gained a file of the same name since, and a name must not appear
        // twice.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return listed;
}

HostResult OverlayFiles::openForReading(const std::string& path) {
    // The held copy comes first, so a reader sees what the run has written so far. A handle opened
    // on the host before the path was held goes on reading the host's bytes.
    if (OverlayFile* file = heldFile(path))
        return newHandle({-1, file, 0, false});
    HostResult opened = host_.openForReading(path);
    if (!opened.ok())
        return opened;
    return newHandle({static_cast<int>(opened.value), nullptr, 0, false});
}

HostResult OverlayFiles::openForWriting(const std::string& path) {
    // A path already held is not asked of the host again: one created here does not exist there.
    if (OverlayFile* file = heldFile(path))
        return newHandle({-1, file, 0, true});
    // Only to learn whether the host would let the run write here; nothing is written.
    HostResult probe = host_.openForWriting(path);
    if (!probe.ok())
        return probe;
    host_.close(static_cast<int>(probe.value));
    HostEntry entry;
    host_.inspect(path, entry);
    OverlayFile& file = hold(path, true, entry.identity);
    // The copy starts with the host's bytes, since opening for writing does not empty a file;
    // truncate does that as a separate call.
    file.content = hostContent(path).value_or("");
    return newHandle({-1, &file, 0, true});
}

HostResult OverlayFiles::create(const std::string& path) {
    HostEntry entry;
    if (heldFile(path) != nullptr)
        return HostResult::failure(EEXIST);
    HostResult existing = host_.inspect(path, entry);
    if (existing.ok())
        return HostResult::failure(EEXIST);
    // Only a missing name may be created. Any other error, such as a refused directory, is passed
    // on as the host gave it.
    if (existing.error != ENOENT)
        return existing;
    // The host is never asked to create the file, so the parent is checked here for the errors a
    // real creation would meet.
    HostResult parent = inspect(parentOf(path), entry);
    if (!parent.ok())
        return parent;
    if (!entry.isDirectory)
        return HostResult::failure(ENOTDIR);
    // Each created file gets an inode number of its own, so two of them do not pass for the same
    // file.
    OverlayFile& file = hold(path, false, {memoryDevice, nextInode_++});
    return newHandle({-1, &file, 0, true});
}

HostResult OverlayFiles::read(int descriptor, void* buffer, std::size_t size) {
    Handle* handle = findHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    if (handle->hostDescriptor >= 0)
        return host_.read(handle->hostDescriptor, buffer, size);
    const std::string& content = handle->file->content;
    // Comparing before subtracting keeps the unsigned difference from wrapping when the position
    // lies past the end, as it can after a truncate through another handle.
    std::size_t count =
        handle->position < content.size() ? std::min(size, content.size() - handle->position) : 0;
    std::memcpy(buffer, content.data() + handle->position, count);
    handle->position += count;
    return HostResult::success(static_cast<long>(count));
}

HostResult OverlayFiles::write(int descriptor, const void* buffer, std::size_t size) {
    Handle* handle = findHandle(descriptor);
    // Writable handles are made only for held files, so file is set from here on and no write
    // reaches the host.
    if (handle == nullptr || !handle->writable)
        return HostResult::failure(EBADF);
    std::string& content = handle->file->content;
    // Growing fills any gap with zero bytes: with 3 bytes held, writing 2 at position 5 makes 7,
    // and bytes 3 and 4 are zero.
    if (content.size() < handle->position + size)
        content.resize(handle->position + size);
    content.replace(handle->position, size, static_cast<const char*>(buffer), size);
    handle->position += size;
    return HostResult::success(static_cast<long>(size));
}

HostResult OverlayFiles::truncate(int descriptor) {
    Handle* handle = findHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    if (!handle->writable)
        return HostResult::failure(EINVAL);
    // Empties the copy that all handles on this file share. No position moves, so a handle that
    // had already advanced writes its next bytes at the old place.
    handle->file->content.clear();
    return HostResult::success();
}

HostResult OverlayFiles::close(int descriptor) {
    Handle* handle = findHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    HostResult closed = HostResult::success();
    if (handle->hostDescriptor >= 0)
        closed = host_.close(handle->hostDescriptor);
    // The handle goes even when the host's close fails. A held file's content stays in files_ for
    // later opens and for writtenFiles.
    handles_.erase(descriptor);
    return closed;
}

HostResult OverlayFiles::lockDirectory(const std::string& /*path*/) {
    // This call and those below are refused instead of being passed on, since the host would carry
    // them out for real.
    return HostResult::failure(ENOTSUP);
}

HostResult OverlayFiles::createTemporary(const std::string& /*directory*/, std::string& /*path*/) {
    return HostResult::failure(ENOTSUP);
}

HostResult OverlayFiles::openForAppending(const std::string& /*path*/) {
    return HostResult::failure(ENOTSUP);
}

HostResult OverlayFiles::rename(const std::string& /*from*/, const std::string& /*to*/) {
    return HostResult::failure(ENOTSUP);
}

HostResult OverlayFiles::remove(const std::string& /*path*/) {
    return HostResult::failure(ENOTSUP);
}

}  // namespace greldock
