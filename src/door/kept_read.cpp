/*
 * Passes file calls to the host while keeping one file's bytes and its open descriptor, so that a
 * second open of the same path needs no new open at the host. The first reader's close is held
 * back; the second reader gets the kept bytes first, then reads on from the host. The second
 * close, or a release before the reopening, ends the keeping.
 */
#include "door/kept_read.h"

#include <algorithm>
#include <cstring>

namespace greldock {

namespace {

// A configuration is a few short lines; a file read further than this is not
// kept, so that keeping it can never cost much memory.
constexpr std::size_t mostBytesKept = std::size_t{64} * 1024;

}  // namespace

// A reopened file is left alone, since its reader still needs the kept bytes. A first reader that
// is still open closes the descriptor itself.
void KeptRead::release() {
    keeping_ = false;
    if (kept_ && kept_->firstClosed && !kept_->reopened)
        host().close(kept_->descriptor);
    if (kept_ && !kept_->reopened)
        kept_.reset();
}

HostResult KeptRead::openForReading(const std::string& path) {
    if (kept_ && kept_->firstClosed && !kept_->reopened && kept_->path == path) {
        kept_->reopened = true;
        kept_->position = 0;
        return HostResult::success(kept_->descriptor);
    }
    HostResult opened = host().openForReading(path);
    // The first open that succeeds uses up keeping_; a failed one leaves it set for the next.
    if (opened.ok() && keeping_) {
        keeping_ = false;
        kept_.emplace();
        kept_->path = path;
        kept_->descriptor = static_cast<int>(opened.value);
    }
    return opened;
}

HostResult KeptRead::describe(int descriptor, HostEntry& entry) {
    if (isKept(descriptor) && kept_->reopened && kept_->entry) {
        entry = *kept_->entry;
        return HostResult::success();
    }
    HostResult described = host().describe(descriptor, entry);
    if (isKept(descriptor) && described.ok())
        kept_->entry = entry;
    return described;
}

HostResult KeptRead::read(int descriptor, void* buffer, std::size_t size) {
    if (!isKept(descriptor))
        return host().read(descriptor, buffer, size);
    KeptFile& kept = *kept_;
    // With 100 bytes kept, reads of 64 give 64, then 36, and only then go to the host: one read
    // never mixes the two sources.
    if (kept.reopened && kept.position < kept.bytes.size()) {
        std::size_t count = std::min(size, kept.bytes.size() - kept.position);
        std::memcpy(buffer, kept.bytes.data() + kept.position, count);
        kept.position += count;
        return HostResult::success(static_cast<long>(count));
    }
    // Past the bytes kept the second reader reads the host file on, where the
    // first stopped.
    HostResult got = host().read(descriptor, buffer, size);
    if (!kept.reopened && got.ok() && !kept.tooLong) {
        kept.bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(got.value));
        // A file past the limit loses its copy, and its close is then a real one, so a partial
        // copy is never replayed.
        kept.tooLong = kept.bytes.size() > mostBytesKept;
        if (kept.tooLong)
            kept.bytes.clear();
    }
    return got;
}

HostResult KeptRead::close(int descriptor) {
    if (!isKept(descriptor))
        return host().close(descriptor);
    KeptFile& kept = *kept_;
    bool keep = !kept.reopened && !kept.firstClosed && !kept.tooLong;
    if (keep) {
        kept.firstClosed = true;
        return HostResult::success();
    }
    kept_.reset();
    return host().close(descriptor);
}

}  // namespace greldock
