/*
 * Answers the host's file calls from a name and a string in memory. The root "/" and the file in
 * it are the only paths that exist, compared exactly as spelled. One descriptor, one position and
 * one open flag serve the whole object, so the file is opened, read and closed before it can be
 * opened again. Calls that would change anything fail with EROFS, or with EBADF where they take a
 * descriptor.
 */
#include "platform/memory_file_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace greldock {

std::optional<std::string> MemoryFileHost::environment(const std::string& /*name*/) {
    return std::nullopt;
}

std::optional<std::string> MemoryFileHost::workingDirectory() {
    return "/";
}

HostResult MemoryFileHost::inspect(const std::string& path, HostEntry& entry) {
    if (path == "/") {
        entry = HostEntry{true, true, FileIdentity{1, 1}};
        return HostResult::success();
    }
    if (!isFile(path))
        return HostResult::failure(ENOENT);
    // The identity differs from the root's and equals the one describe gives, so a caller that
    // compares a look-up with an open sees the same file.
    entry = HostEntry{false, true, FileIdentity{1, 2}};
    return HostResult::success();
}

HostResult MemoryFileHost::listDirectory(const std::string& path, std::vector<std::string>& names) {
    if (path != "/")
        return HostResult::failure(ENOENT);
    // Replaces whatever the caller's list held.
    names = {name_};
    return HostResult::success();
}

HostResult MemoryFileHost::describe(int descriptor, HostEntry& entry) {
    if (!open_ || descriptor != descriptor_)
        return HostResult::failure(EBADF);
    entry = HostEntry{false, true, FileIdentity{1, 2}};
    return HostResult::success();
}

HostResult MemoryFileHost::openForReading(const std::string& path) {
    if (!isFile(path))
        return HostResult::failure(ENOENT);
    // A second open would share position_ with the first and disturb its reading, so it is refused
    // until close.
    if (open_)
        return HostResult::failure(EMFILE);
    open_ = true;
    // Each open reads from the start again, wherever the last one stopped.
    position_ = 0;
    return HostResult::success(descriptor_);
}

HostResult MemoryFileHost::openForWriting(const std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::create(const std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::read(int descriptor, void* buffer, std::size_t size) {
    if (!open_ || descriptor != descriptor_)
        return HostResult::failure(EBADF);
    // position_ never passes the content's size, so the subtraction cannot wrap. Ten bytes read
    // four at a time give 4, 4, 2 and then 0, which marks the end.
    std::size_t count = std::min(size, content_.size() - position_);
    std::memcpy(buffer, content_.data() + position_, count);
    position_ += count;
    return HostResult::success(static_cast<long>(count));
}

HostResult MemoryFileHost::write(int /*descriptor*/, const void* /*buffer*/, std::size_t /*size*/) {
    // The one descriptor is open for reading only, so no descriptor is valid for a write.
    return HostResult::failure(EBADF);
}

HostResult MemoryFileHost::truncate(int /*descriptor*/) {
    return HostResult::failure(EBADF);
}

HostResult MemoryFileHost::close(int descriptor) {
    if (!open_ || descriptor != descriptor_)
        return HostResult::failure(EBADF);
    open_ = false;
    return HostResult::success();
}

// The file is read only: every change is refused.
HostResult MemoryFileHost::lockDirectory(const std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::createTemporary(const std::string& /*directory*/,
                                           std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::openForAppending(const std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::rename(const std::string& /*from*/, const std::string& /*to*/) {
    return HostResult::failure(EROFS);
}

HostResult MemoryFileHost::remove(const std::string& /*path*/) {
    return HostResult::failure(EROFS);
}

}  // namespace greldock
