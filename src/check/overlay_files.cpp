/*
 * Carries out the file calls of a dry run, so that reads reach the host while writes stay in
 * memory. A path opened for writing, created or renamed to becomes a held file in files_, and
 * order_ keeps the keys of those files in the order they were first held. Descriptors given out
 * here are numbers into handles_, and each handle leads either to a host descriptor or to a held
 * file. Before a file is held, the host is asked whether the real call would be refused, and its
 * refusal is passed on. Questions the host could not answer, locks found and directory room are
 * noted along the way for later reading.
 */
#include "check/overlay_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "door/door_run.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

// Identities of files that exist only in memory: no host device has this number.
constexpr std::uint64_t memoryDevice = static_cast<std::uint64_t>(-1);
// Linux follows at most 40 links in one path (ELOOP past that).
constexpr int linksFollowedAtMost = 40;

}  // namespace

// Closes the host descriptors of handles still open. Handles on held files carry -1 and have
// nothing on the host to close.
OverlayFiles::~OverlayFiles() {
    for (const auto& [descriptor, handle] : handles_) {
        if (handle.hostDescriptor >= 0)
            host_.close(handle.hostDescriptor);
    }
}

// Tells a refusal that says something about the path, which the real run would meet too, from a
// failure to answer the question at all. ENOENT or EACCES is a finding to pass on; an error
// outside this list, such as EIO, leaves the question open, and callers note it as unanswered.
bool OverlayFiles::isAnswer(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case ENAMETOOLONG:
        case ENXIO:
        case ETXTBSY:
            return true;
        default:
            return false;
    }
}

void OverlayFiles::noteUnanswered(std::variant<HostCall, HostQuestion> call,
                                  const std::string& path, int error) {
    unanswered_.push_back({call, path, error});
}

// The pointers lead into files_, so one of them is good only until drop erases its file. Files
// come in the order they were held, and a renamed file counts from its rename.
std::vector<const OverlayFile*> OverlayFiles::writtenFiles() const {
    std::vector<const OverlayFile*> files;
    for (const std::string& path : order_) files.push_back(&files_.at(path));
    return files;
}

// files_ and order_ are both keyed by hostPathKey, so a look-up with the bare path could miss a
// file that is held.
OverlayFile* OverlayFiles::heldFile(const std::string& path) {
    auto found = files_.find(hostPathKey(path));
    return found == files_.end() ? nullptr : &found->second;
}

// Finds a file made in memory that a host link points to. The host sees such a link as leading
// nowhere, because the target exists only here. With a host link a -> b.txt and b.txt created by
// the run, opening a must give the held b.txt. A target that exists on the host yields null, since
// the host can follow that link itself.
OverlayFile* OverlayFiles::heldThroughLink(const std::string& path) {
    bool anyCreated = std::any_of(files_.begin(), files_.end(),
                                  [](const auto& held) { return !held.second.existedOnHost; });
    // Without a file made in memory no link can lead to one, which spares the host the questions
    // below.
    if (!anyCreated)
        return nullptr;
    // A chain of links is followed as far as the host's own limit on links in one path.
    std::string at = path;
    for (int hop = 0; hop < linksFollowedAtMost; ++hop) {
        HostFileFacts facts;
        std::optional<HostResult> described = kindOf(at, facts);
        // Only a link that leads nowhere on the host can end at a file in memory. Anything else,
        // an unanswered question included, ends the search.
        if (!described || !described->ok() || !facts.isLink || facts.kind != HostFileKind::Other)
            return nullptr;
        // A relative target counts from the directory of the link that holds it, not from the
        // directory of the first path, so each hop starts from the current one.
        at = isAbsoluteHostPath(facts.linkTarget)
                 ? facts.linkTarget
                 : joinHostPath(hostDirectoryOf(at), facts.linkTarget);
        OverlayFile* file = heldFile(at);
        if (file != nullptr)
            return file->existedOnHost ? nullptr : file;
    }
    return nullptr;
}

// The path itself goes first; links are looked at only when it is not held.
OverlayFile* OverlayFiles::heldOrLinked(const std::string& path) {
    OverlayFile* file = heldFile(path);
    return file != nullptr ? file : heldThroughLink(path);
}

// Callers must have found that the path is not held yet: a second call for the same key would put
// it in order_ twice, and writtenFiles would then list the file twice. The content is not filled
// from the host, even for a file that exists there.
OverlayFile& OverlayFiles::hold(const std::string& path, bool existedOnHost,
                                FileIdentity identity) {
    const std::string key = hostPathKey(path);
    OverlayFile& file = files_[key];
    file.hostPath = path;
    file.existedOnHost = existedOnHost;
    file.identity = identity;
    order_.push_back(key);
    return file;
}

// Numbers only count up and are not given out again after a close, so a call with a closed
// descriptor finds no handle and ends in EBADF.
HostResult OverlayFiles::newHandle(Handle handle) {
    int descriptor = nextDescriptor_++;
    handles_[descriptor] = std::move(handle);
    return HostResult::success(descriptor);
}

OverlayFiles::Handle* OverlayFiles::findHandle(int descriptor) {
    auto found = handles_.find(descriptor);
    return found == handles_.end() ? nullptr : &found->second;
}

// Reads, writes, describe and truncate look up their handle here, while close uses findHandle. A
// handle that holds no file can therefore be closed but not read or written.
OverlayFiles::Handle* OverlayFiles::findFileHandle(int descriptor) {
    Handle* handle = findHandle(descriptor);
    return handle != nullptr && handle->holdsFile() ? handle : nullptr;
}

// An empty optional means that the host gave no usable answer and that this is already noted, so
// callers must not note it again. A result that holds an error is an answer about the path, such
// as ENOENT.
std::optional<HostResult> OverlayFiles::kindOf(const std::string& path, HostFileFacts& facts) {
    HostResult described = questions_.describePath(path, facts);
    if (described.ok() || isAnswer(described.error))
        return described;
    noteUnanswered(HostQuestion::DescribePath, path, described.error);
    return std::nullopt;
}

// Only the first stop is kept and reported through onStop_. Later calls still fail with EFBIG but
// leave the recorded reason and path as they are.
HostResult OverlayFiles::stopHere(OverlayStop::Reason reason, const std::string& path,
                                  HostFileKind kind) {
    if (!stop_) {
        stop_ = OverlayStop{reason, path, kind};
        if (onStop_)
            onStop_();
    }
    // A failure the run cannot retry, so that it ends at once.
    return HostResult::failure(EFBIG);
}

std::optional<std::string> OverlayFiles::variable(const std::string& name) {
    return environment_.variable(name);
}

std::optional<std::string> OverlayFiles::workingDirectory() {
    return environment_.workingDirectory();
}

HostResult OverlayFiles::inspect(const std::string& path, HostEntry& entry) {
    const OverlayFile* file = heldFile(path);
    // A held file that the host has too is described by the host, since the run's writes change
    // only the content kept here.
    if (file != nullptr && file->existedOnHost)
        return host_.inspect(path, entry);
    if (file == nullptr) {
        HostResult looked = host_.inspect(path, entry);
        // ENOENT is also what a link with a missing target gives, so only this error is worth a
        // look for a held file behind a link.
        if (looked.ok() || looked.error != ENOENT)
            return looked;
        file = heldThroughLink(path);
        if (file == nullptr)
            return looked;
    }
    entry = HostEntry{};
    entry.identity = file->identity;
    return HostResult::success();
}

HostResult OverlayFiles::describe(int descriptor, HostEntry& entry) {
    Handle* handle = findFileHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    // A handle with a host descriptor is described through it; one on a held file goes by its path
    // through inspect, which picks host or memory.
    if (handle->hostDescriptor >= 0)
        return host_.describe(handle->hostDescriptor, entry);
    return inspect(handle->file->hostPath, entry);
}

HostResult OverlayFiles::listDirectory(const std::string& path, std::vector<std::string>& names) {
    HostResult listed = host_.listDirectory(path, names);
    if (!listed.ok())
        return listed;
    // Adds the files made in memory to the host's names. Held files that exist on the host are in
    // its list already. The directory is compared as text, so path must be spelled as in the
    // file's own path.
    for (const auto& [key, file] : files_) {
        if (file.existedOnHost || hostDirectoryOf(file.hostPath) != path)
            continue;
        std::string name = hostNameOf(file.hostPath);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return listed;
}

// A file the run made in memory is an entry of its directory, as it is in the
// directory's names.
HostResult OverlayFiles::findEntry(const std::string& path) {
    const OverlayFile* file = heldFile(path);
    if (file != nullptr && !file->existedOnHost)
        return HostResult::success();
    return host_.findEntry(path);
}

// The host's own open answers, since it never waits: a FIFO, a socket or a
// device is refused before it is opened, as the real run's open refuses it.
HostResult OverlayFiles::openForReading(const std::string& path) {
    // A file the run has written is read back from memory, so later reads see the run's own bytes
    // and not the host's.
    if (OverlayFile* file = heldOrLinked(path))
        return newHandle({-1, file, 0, false, path});
    HostResult opened = host_.openForReading(path);
    if (!opened.ok())
        return opened;
    // The null file and the host descriptor mark a handle whose reads go straight to the host.
    return newHandle({static_cast<int>(opened.value), nullptr, 0, false, path});
}

// Asks the host whether the run may write an existing file, without writing
// it and without the lock a run takes, so the check never waits for one; the
// open applies the rules of the run's own open.
HostResult OverlayFiles::probeWrite(const std::string& path) {
    HostResult probe = questions_.openWithoutWaiting(path, true);
    // The descriptor is closed at once, so the value of the returned result no longer names an
    // open file. Callers may use only its success or error.
    if (probe.ok())
        host_.close(static_cast<int>(probe.value));
    return probe;
}

// On failure the list comes back empty, which callers take as no known holder. ENOSYS, a host
// without a lock table, is not noted, as it is a normal state of that host.
void OverlayFiles::askLockHolders(const std::string& path, std::vector<long>& processes) {
    HostResult asked = questions_.lockHolders(path, processes);
    if (asked.ok())
        return;
    processes.clear();
    if (asked.error != ENOSYS && !isAnswer(asked.error))
        noteUnanswered(HostQuestion::LockHolders, path, asked.error);
}

// The order of the checks decides which error the run sees: a missing path or a directory is
// answered before the write probe, and locks are asked about only once the probe has succeeded.
// Nothing is held until all of them have passed, so a refused open leaves no entry among the
// written files.
HostResult OverlayFiles::openForWriting(const std::string& path) {
    if (OverlayFile* file = heldOrLinked(path))
        return newHandle({-1, file, 0, true, path});
    HostFileFacts facts;
    std::optional<HostResult> described = kindOf(path, facts);
    if (!described)
        return HostResult::failure(EIO);
    if (!described->ok())
        return *described;
    // As every host's open for writing answers a directory.
    if (facts.kind == HostFileKind::Directory)
        return HostResult::failure(EISDIR);
    HostResult probe = probeWrite(path);
    if (!probe.ok())
        return probe;
    // A lock another process holds now: the open fails as the real run's does
    // when the lock is still held at its deadline.
    std::vector<long> holders;
    // Other kinds, such as devices, are not looked up in the lock table and go on with no holders.
    if (facts.kind == HostFileKind::Regular)
        askLockHolders(path, holders);
    if (!holders.empty()) {
        lockNotes_.push_back({path, holders});
        return HostResult::failure(EWOULDBLOCK);
    }
    HostEntry entry;
    host_.inspect(path, entry);
    // The file takes the host's identity, because it is the same file as the one on disk. Its kind
    // and size are kept as they were before the run, while the content starts anew in memory.
    OverlayFile& file = hold(path, true, entry.identity);
    file.hostKind = facts.kind;
    file.hostSize = facts.size;
    return newHandle({-1, &file, 0, true, path});
}

// What the directory itself says to a new entry, asked without making one.
HostResult OverlayFiles::askDirectory(const std::string& directory) {
    HostResult access = questions_.checkAccess(directory, W_OK | X_OK);
    if (!access.ok()) {
        if (isAnswer(access.error))
            return access;
        // An unanswered access question is noted but does not refuse the entry; the file system
        // may still give a reason below.
        noteUnanswered(HostQuestion::CheckAccess, directory, access.error);
    }
    HostFileSystemFacts facts;
    HostResult room = questions_.describeFileSystem(directory, facts);
    if (!room.ok()) {
        if (isAnswer(room.error))
            return room;
        noteUnanswered(HostQuestion::DescribeFileSystem, directory, room.error);
        return HostResult::success();
    }
    if (facts.readOnly)
        return HostResult::failure(EROFS);
    // A count of zero means a full file system only where entries are counted at all. Without that
    // test, a file system that keeps no count would refuse each new file.
    if (facts.entriesCounted && facts.freeEntries == 0)
        return HostResult::failure(ENOSPC);
    // One note for each directory is enough, with the facts of the first time it was asked.
    bool noted = std::any_of(roomNotes_.begin(), roomNotes_.end(),
                             [&](const RoomNote& note) { return note.directory == directory; });
    if (!noted)
        roomNotes_.push_back({directory, facts});
    return HostResult::success();
}

// The parent must exist and be a directory before its rights and room are asked about, so a
// missing parent gives ENOENT and a plain file in its place gives ENOTDIR.
HostResult OverlayFiles::mayMakeEntryIn(const std::string& directory) {
    HostEntry entry;
    HostResult parent = inspect(directory, entry);
    if (!parent.ok())
        return parent;
    if (!entry.isDirectory)
        return HostResult::failure(ENOTDIR);
    return askDirectory(directory);
}

// Fails with EEXIST for a path that is held, on the host, or taken by a link. The new file is held
// only after its directory would accept an entry.
HostResult OverlayFiles::create(const std::string& path) {
    HostEntry entry;
    if (heldFile(path) != nullptr)
        return HostResult::failure(EEXIST);
    HostResult existing = host_.inspect(path, entry);
    if (existing.ok())
        return HostResult::failure(EEXIST);
    if (existing.error != ENOENT)
        return existing;
    // A link that leads nowhere stands in the way of a new file all the same.
    HostFileFacts facts;
    std::optional<HostResult> own = kindOf(path, facts);
    if (!own)
        return HostResult::failure(EIO);
    // The host has just answered ENOENT for the path with links followed. Success here therefore
    // means a link without a target, which counts as existing.
    if (own->ok() || own->error != ENOENT)
        return own->ok() ? HostResult::failure(EEXIST) : *own;
    HostResult allowed = mayMakeEntryIn(hostDirectoryOf(path));
    if (!allowed.ok())
        return allowed;
    // The pair of memoryDevice and a fresh number gives each file made in memory an identity of
    // its own, apart from those on the host.
    OverlayFile& file = hold(path, false, {memoryDevice, nextInode_++});
    return newHandle({-1, &file, 0, true, path});
}

// Gives an empty view for a path from which nothing was kept. The path must be spelled as it was
// at the open, since no key is made of it, and the view lasts only until more bytes are kept for
// that path.
std::string_view OverlayFiles::bytesRead(const std::string& path) const {
    auto found = readBytes_.find(path);
    return found == readBytes_.end() ? std::string_view() : std::string_view(found->second);
}

// Every handle reads its file from the start, so what one keeps is the file's
// first bytes; a second handle on the same file reads what is kept already.
void OverlayFiles::keepRead(Handle& handle, const void* bytes, std::size_t count) {
    std::string& kept = readBytes_[handle.hostPath];
    // Bytes are added only where they continue what is kept. With 8192 bytes kept, a second handle
    // starting at 0 adds nothing at first; once its offset is exactly 8192, its next read extends
    // the text. At the ceiling the surplus is left out, but the offset still advances.
    if (handle.readOffset == kept.size() && kept.size() < keptReadCeiling) {
        std::size_t taken = std::min(count, keptReadCeiling - kept.size());
        kept.append(static_cast<const char*>(bytes), taken);
    }
    handle.readOffset += count;
}

HostResult OverlayFiles::read(int descriptor, void* buffer, std::size_t size) {
    Handle* handle = findFileHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    if (handle->hostDescriptor >= 0) {
        HostResult got = host_.read(handle->hostDescriptor, buffer, size);
        if (got.ok())
            keepRead(*handle, buffer, static_cast<std::size_t>(got.value));
        return got;
    }
    const std::string& content = handle->file->content;
    // A position at or past the end reads 0 bytes, which is the end of the file. With 10 bytes of
    // content, position 8 and a buffer of 512, the count is 2. The first test also keeps the
    // unsigned subtraction from wrapping.
    std::size_t count =
        handle->position < content.size() ? std::min(size, content.size() - handle->position) : 0;
    std::memcpy(buffer, content.data() + handle->position, count);
    handle->position += count;
    // Reads and writes share one position, so reads through a writable handle need not start at
    // the first byte, as keepRead requires.
    if (!handle->writable)
        keepRead(*handle, buffer, count);
    return HostResult::success(static_cast<long>(count));
}

HostResult OverlayFiles::write(int descriptor, const void* buffer, std::size_t size) {
    // Text for standard error is collected instead of printed, and needs no handle.
    if (descriptor == standardErrorDescriptor) {
        standardError_.append(static_cast<const char*>(buffer), size);
        return HostResult::success(static_cast<long>(size));
    }
    Handle* handle = findFileHandle(descriptor);
    if (handle == nullptr || !handle->writable)
        return HostResult::failure(EBADF);
    OverlayFile& file = *handle->file;
    // A write that would pass the ceiling is refused whole, with none of its bytes stored, and
    // stops the run. Ending exactly at the ceiling is still allowed.
    if (handle->position + size > writtenFileCeiling) {
        file.ceilingMet = true;
        return stopHere(OverlayStop::Reason::CeilingMet, file.hostPath, file.hostKind);
    }
    std::string& content = file.content;
    // The check above keeps needed within the ceiling, so the reserve below is always large
    // enough. With a capacity of 1000 and 1100 needed, it reserves 2000, or the ceiling if that is
    // lower.
    std::size_t needed = handle->position + size;
    // Grown by hand, so that the ceiling bounds what is held, not half of it.
    if (needed > content.capacity())
        content.reserve(std::min(std::max(needed, 2 * content.capacity()), writtenFileCeiling));
    // If the position lies past the end, as after a truncate through this handle, resize fills the
    // gap with zero bytes, as a host file would read there.
    if (content.size() < needed)
        content.resize(needed);
    content.replace(handle->position, size, static_cast<const char*>(buffer), size);
    handle->position += size;
    return HostResult::success(static_cast<long>(size));
}

HostResult OverlayFiles::truncate(int descriptor) {
    Handle* handle = findFileHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    if (!handle->writable)
        return HostResult::failure(EINVAL);
    // The host cuts only regular files; a device or anything else refuses.
    if (handle->file->existedOnHost && handle->file->hostKind != HostFileKind::Regular)
        return HostResult::failure(EINVAL);
    // The handle's position stays where it was, as with a cut of a host file; the next write goes
    // to that position and not to the start.
    handle->file->content.clear();
    return HostResult::success();
}

// The handle goes even when the host's close fails, and that failure is still returned. A held
// file stays in files_ after its last handle, so its content can be looked at when the run is
// over.
HostResult OverlayFiles::close(int descriptor) {
    Handle* handle = findHandle(descriptor);
    if (handle == nullptr)
        return HostResult::failure(EBADF);
    HostResult closed = HostResult::success();
    if (handle->hostDescriptor >= 0)
        closed = host_.close(handle->hostDescriptor);
    handles_.erase(descriptor);
    return closed;
}

// Takes no lock on the host and never waits, so the deadline has no use. A holder found now gives
// the error of a lock still held at the deadline. Otherwise the caller gets an empty handle, which
// it can give back through close.
HostResult OverlayFiles::lockDirectory(const std::string& path,
                                       std::chrono::steady_clock::time_point /*deadline*/) {
    std::vector<long> holders;
    askLockHolders(path, holders);
    if (!holders.empty()) {
        directoryLockNotes_.push_back({path, holders});
        return HostResult::failure(EWOULDBLOCK);
    }
    return newHandle({});
}

HostResult OverlayFiles::openForAppending(const std::string& /*path*/) {
    return HostResult::failure(ENOTSUP);
}

HostResult OverlayFiles::createTemporary(const std::string& directory, std::string& path) {
    HostResult allowed = mayMakeEntryIn(directory);
    if (!allowed.ok())
        return allowed;
    // A name no DOS path reaches, as the host's temporary files have.
    std::string name = ".greldock-check-" + std::to_string(nextInode_);
    path = joinHostPath(directory, name);
    if (heldFile(path) != nullptr)
        return HostResult::failure(EEXIST);
    OverlayFile& file = hold(path, false, {memoryDevice, nextInode_++});
    return newHandle({-1, &file, 0, true, path});
}

// Moves only files made in memory, and changes nothing on the host. The new name ends up as a held
// file with the moved content, marked as existing on the host if something there would be
// replaced.
HostResult OverlayFiles::rename(const std::string& from, const std::string& to) {
    OverlayFile* moving = heldFile(from);
    if (moving == nullptr || moving->existedOnHost)
        return HostResult::failure(ENOTSUP);
    std::string content = std::move(moving->content);
    FileIdentity identity = moving->identity;
    // A target already held keeps its identity, its host facts and its place in order_; only its
    // content is replaced.
    if (OverlayFile* held = heldFile(to)) {
        drop(from);
        held->content = std::move(content);
        return HostResult::success();
    }
    // What the host holds under the new name now: a rename replaces a file
    // (or a link, not what it leads to) and refuses a directory.
    HostFileFacts facts;
    std::optional<HostResult> described = kindOf(to, facts);
    if (!described)
        return HostResult::failure(EIO);
    if (!described->ok() && described->error != ENOENT)
        return *described;
    bool existed = described->ok();
    // A link to a directory is not refused, since a rename replaces the link itself.
    if (existed && !facts.isLink && facts.kind == HostFileKind::Directory)
        return HostResult::failure(EISDIR);
    drop(from);
    OverlayFile& file = hold(to, existed, identity);
    if (existed) {
        HostEntry entry;
        if (host_.inspect(to, entry).ok())
            file.identity = entry.identity;
        // A replaced link leaves a regular file under that name, whatever the link led to.
        file.hostKind = facts.isLink ? HostFileKind::Regular : facts.kind;
        file.hostSize = facts.size;
    }
    file.content = std::move(content);
    return HostResult::success();
}

HostResult OverlayFiles::remove(const std::string& path) {
    const OverlayFile* file = heldFile(path);
    if (file == nullptr || file->existedOnHost)
        return HostResult::failure(ENOTSUP);
    drop(path);
    return HostResult::success();
}

// Both containers must change together: writtenFiles looks up each key of order_ with at, which
// throws for a key that files_ no longer has.
void OverlayFiles::drop(const std::string& path) {
    const std::string key = hostPathKey(path);
    files_.erase(key);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

// A file made in memory is reported as a regular file of its present content size. A held file
// that exists on the host gets the host's answer, so its size there is the one before the run.
HostResult OverlayFiles::describePath(const std::string& path, HostFileFacts& facts) {
    if (const OverlayFile* file = heldFile(path); file != nullptr && !file->existedOnHost) {
        facts = HostFileFacts{};
        facts.size = static_cast<long long>(file->content.size());
        return HostResult::success();
    }
    return questions_.describePath(path, facts);
}

HostResult OverlayFiles::checkAccess(const std::string& path, int mode) {
    return questions_.checkAccess(path, mode);
}

HostResult OverlayFiles::openRefusal(const std::string& path, bool forWriting,
                                     OpenRefusal& refusal) {
    return questions_.openRefusal(path, forWriting, refusal);
}

HostResult OverlayFiles::describeFileSystem(const std::string& path, HostFileSystemFacts& facts) {
    return questions_.describeFileSystem(path, facts);
}

HostResult OverlayFiles::resolveLinks(const std::string& path, std::string& resolved) {
    // The host cannot resolve a file it does not have, so its directory is resolved and the name
    // added. If /tmp/l links to /data, the held file /tmp/l/a.txt becomes /data/a.txt.
    if (const OverlayFile* file = heldFile(path); file != nullptr && !file->existedOnHost) {
        std::string directory;
        HostResult parent = questions_.resolveLinks(hostDirectoryOf(path), directory);
        if (parent.ok())
            resolved = joinHostPath(directory, hostNameOf(path));
        return parent;
    }
    return questions_.resolveLinks(path, resolved);
}

HostResult OverlayFiles::listEnvironment(const std::string& prefix, Variables& found) {
    // The drives of the run come from this list: without it the check cannot
    // say which drives the run would have.
    HostResult listed = environment_.listEnvironment(prefix, found);
    // The failure is both noted and returned, and the note shows the prefix with a star because
    // the question was about a group of variables.
    if (!listed.ok())
        noteUnanswered(HostCall::ListEnvironment, prefix + "*", listed.error);
    return listed;
}

}  // namespace greldock
