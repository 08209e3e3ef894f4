#include "textio/channel_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/host_error.h"
#include "platform/host_locator.h"
#include "platform/text_bytes.h"
#include "textio/host_failures.h"
#include "textio/path_resolver.h"

namespace greldock {

namespace {

// Where a byte first stands among the valid bytes of an Input buffer, else count.
std::size_t indexOf(const FileChannel& channel, unsigned char byte) {
    const void* found = std::memchr(channel.buffer.data(), byte, channel.count);
    return found == nullptr
               ? channel.count
               : static_cast<std::size_t>(static_cast<const char*>(found) - channel.buffer.data());
}

// Whether a write that wrote less than asked, or failed, met a disk with no room.
bool foundNoRoom(const HostResult& written) {
    return written.ok() ||
           failureForHostError(HostStage::Write, written.error) == FailureNumber::DiskFull;
}

bool isChannelNumber(int number) {
    return number >= 1 && number <= highestChannelNumber;
}

[[noreturn]] void refused(HostStage stage, int error) {
    raiseFailure(failureForHostError(stage, error));
}

// The host file an Input channel opened.
class HostFileSource final : public ByteSource {
  public:
    HostFileSource(HostFiles& files, int descriptor) : files_(files), descriptor_(descriptor) {}
    HostResult read(char* buffer, std::size_t size) override {
        return files_.read(descriptor_, buffer, size);
    }

  private:
    HostFiles& files_;
    int descriptor_;
};

// Bytes held in memory, which their owner keeps alive while the channel is open.
class HeldBytesSource final : public ByteSource {
  public:
    explicit HeldBytesSource(std::string_view bytes) : rest_(bytes) {}
    HostResult read(char* buffer, std::size_t size) override {
        std::size_t count = std::min(size, rest_.size());
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return HostResult::success(static_cast<long>(count));
    }

  private:
    std::string_view rest_;
};

}  // namespace

const FileChannel* ChannelTable::find(int number) const {
    return isChannelNumber(number) ? byNumber_[static_cast<std::size_t>(number)] : nullptr;
}

FileChannel* ChannelTable::findChannel(int number) {
    return const_cast<FileChannel*>(std::as_const(*this).find(number));
}

std::vector<int> ChannelTable::openNumbers() const {
    std::vector<int> numbers;
    for (const auto& channel : open_) numbers.push_back(channel->number);
    return numbers;
}

FileChannel& ChannelTable::outputChannel(int number) {
    FileChannel* channel = isChannelNumber(number) ? findChannel(number) : nullptr;
    if (channel == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (channel->mode != OpenMode::Output)
        raiseFailure(FailureNumber::BadFileMode);
    return *channel;
}

FileChannel& ChannelTable::inputChannel(int number) {
    FileChannel* channel = isChannelNumber(number) ? findChannel(number) : nullptr;
    if (channel == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (channel->mode != OpenMode::Input)
        raiseFailure(FailureNumber::BadFileMode);
    return *channel;
}

void ChannelTable::openChannel(std::string_view path, int number, OpenMode mode) {
    observer_->openAttempted(number, mode, path);
    try {
        openUnobserved(path, number, mode);
    } catch (const Failure& failure) {
        observer_->openFailed(number, failure.number());
        throw;
    }
    observer_->openSucceeded(number);
}

void ChannelTable::openUnobserved(std::string_view path, int number, OpenMode mode) {
    if (number > highestChannelNumber || number < 0)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (path.empty())
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    // A table without a host has no drives for a path to name.
    if (locator_ == nullptr)
        raiseFailure(FailureNumber::DeviceUnavailable);
    std::string fullPath = resolvePath(path, locator_->drives());
    observer_->pathResolved(fullPath);
    checkNumberFree(number);
    checkNotAlreadyOpen(fullPath, mode);

    auto channel = std::make_unique<FileChannel>();
    channel->number = number;
    channel->mode = mode;
    channel->fullPath = std::move(fullPath);
    channel->handle = openWithHangUpsLetThrough(*channel);
    if (mode == OpenMode::Input)
        channel->source = std::make_unique<HostFileSource>(*files_, channel->handle);
    channel->truncatePending = mode == OpenMode::Output;
    add(std::move(channel));
}

void ChannelTable::openBytes(std::string_view bytes, int number) {
    checkNumberFree(number);
    auto channel = std::make_unique<FileChannel>();
    channel->number = number;
    channel->source = std::make_unique<HeldBytesSource>(bytes);
    add(std::move(channel));
}

void ChannelTable::checkNumberFree(int number) const {
    if (!isChannelNumber(number))
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (find(number) != nullptr)
        raiseFailure(FailureNumber::FileAlreadyOpen);
}

void ChannelTable::add(std::unique_ptr<FileChannel> channel) {
    byNumber_[static_cast<std::size_t>(channel->number)] = channel.get();
    open_.push_back(std::move(channel));
}

void ChannelTable::checkNotAlreadyOpen(const std::string& fullPath, OpenMode mode) const {
    for (const auto& channel : open_) {
        bool bothInput = mode == OpenMode::Input && channel->mode == OpenMode::Input;
        if (channel->fullPath == fullPath && !bothInput) {
            raiseFailure(FailureNumber::FileAlreadyOpen);
        }
    }
}

// What the exact-spelling probe of an open met, so that a refusal it met is not
// lost when the name-by-name look-up then lands on the very same path.
struct ChannelTable::Probe {
    std::string hostPath;
    int descriptor = -1;       // Input: the file the probe opened
    int error = 0;             // the refusal the probe met, 0 for none
    bool openRefused = false;  // the open itself was refused, not the look-up
    // Whether the probe's refusal is the answer. A path that is not there in
    // its exact spelling leaves the look-up by name to find the file, even on
    // the very same path: another node's run may have created the file since.
    // Any other refusal met a path whose names are all there as spelled, so a
    // look-up by name that refuses nothing has no better answer than the probe's.
    bool refusedFor(const HostLocation& location) const {
        if (error == 0 || location.status == HostLocation::Status::Refused)
            return false;
        return !isNotFound(error);
    }
    bool samePath(const HostLocation& location) const { return location.hostPath == hostPath; }
};

// An Input file is opened first and looked at through its descriptor, which
// is one call fewer than looking it up by name; an Output file is looked at
// before it is opened, since a refusal then must not touch it.
HostResult ChannelTable::probeExact(const std::string& hostPath, OpenMode mode, HostEntry& entry,
                                    Probe& probe) {
    probe.hostPath = hostPath;
    HostResult result;
    if (mode == OpenMode::Output) {
        result = files_->inspect(hostPath, entry);
    } else {
        result = files_->openForReading(hostPath);
        probe.openRefused = !result.ok();
        if (result.ok()) {
            int descriptor = static_cast<int>(result.value);
            HostResult described = files_->describe(descriptor, entry);
            if (described.ok()) {
                probe.descriptor = descriptor;
            } else {
                files_->close(descriptor);
                result = described;
            }
        }
    }
    probe.error = result.error;
    return result;
}

// An open may wait for another process's lock. While every file half written
// is a new one that no one sees yet, a hang-up is not held across that wait:
// it ends the run there and leaves every file as it was.
int ChannelTable::openWithHangUpsLetThrough(FileChannel& channel) {
    bool letThrough = channel.mode == OpenMode::Output && hangUps_ != nullptr &&
                      halfWrittenFiles_ > 0 &&
                      std::none_of(open_.begin(), open_.end(),
                                   [](const auto& open) { return open->changedInPlace; });
    if (!letThrough)
        return openHostFile(channel);
    hangUps_->releaseHangUps();
    try {
        int descriptor = openHostFile(channel);
        hangUps_->holdHangUps();
        return descriptor;
    } catch (const Failure&) {
        hangUps_->holdHangUps();
        throw;
    }
}

int ChannelTable::openHostFile(FileChannel& channel) {
    const std::string& fullPath = channel.fullPath;
    const OpenMode mode = channel.mode;
    Probe probe;
    HostLocation location = locator_->locate(
        fullPath,
        [&](const std::string& hostPath, HostEntry& entry) {
            return probeExact(hostPath, mode, entry, probe);
        },
        mode == OpenMode::Input);
    // An open refused on the file the look-up found is refused after the checks
    // below, as an open is; every other refusal of the probe is one of the look-up.
    bool probeRefused = probe.refusedFor(location);
    bool openRefusedHere = probeRefused && probe.openRefused &&
                           location.status == HostLocation::Status::Found &&
                           probe.samePath(location);
    if (probeRefused && !openRefusedHere) {
        location.status = HostLocation::Status::Refused;
        location.hostPath.clear();
        location.error = probe.error;
        location.errorInDirectory = isNotADirectory(probe.error);
    }
    observer_->hostLocated(location);
    using Status = HostLocation::Status;
    if (location.status == Status::Refused) {
        refused(location.errorInDirectory ? HostStage::LookUpDirectory : HostStage::LookUpLastName,
                location.error);
    }
    int descriptor = probe.descriptor;
    if (location.status == Status::LastNameMissing) {
        if (mode == OpenMode::Input)
            raiseFailure(FailureNumber::FileNotFound);
        descriptor = createHostFile(location);
    } else {
        checkNotOpenElsewhere(location, mode, descriptor);
    }
    checkOpenable(location, mode, descriptor);
    if (descriptor < 0) {
        if (openRefusedHere)
            refused(HostStage::LookUpLastName, probe.error);
        HostResult opened = mode == OpenMode::Input ? files_->openForReading(location.hostPath)
                                                    : files_->openForWriting(location.hostPath);
        if (!opened.ok())
            refused(HostStage::LookUpLastName, opened.error);
        descriptor = static_cast<int>(opened.value);
    }
    channel.identity = location.entry.identity;
    channel.hostPath = std::move(location.hostPath);
    return descriptor;
}

// Creates the missing file and opens it in one call. The descriptor, or -1
// when another process took the name first: that file is then opened as an
// existing one.
int ChannelTable::createHostFile(HostLocation& location) {
    HostResult created = files_->create(location.hostPath);
    if (!created.ok() && !isAlreadyExists(created.error))
        refused(HostStage::Create, created.error);
    if (!created.ok()) {
        HostResult described = files_->inspect(location.hostPath, location.entry);
        // A name that is taken but leads nowhere is a link to a missing file;
        // making that file could put it outside every drive, so the create is
        // refused as one without access.
        if (!described.ok() && (isNotFound(described.error) || isNotADirectory(described.error)))
            raiseFailure(FailureNumber::PathFileAccessError);
        if (!described.ok())
            refused(HostStage::LookUpLastName, described.error);
        return -1;
    }
    int descriptor = static_cast<int>(created.value);
    HostResult described = files_->describe(descriptor, location.entry);
    if (!described.ok()) {
        files_->close(descriptor);  // the refusal at hand is the one that counts
        refused(HostStage::LookUpLastName, described.error);
    }
    return descriptor;
}

// The same host file under another name or drive letter is already open.
void ChannelTable::checkNotOpenElsewhere(const HostLocation& location, OpenMode mode,
                                         int descriptor) const {
    for (const auto& channel : open_) {
        bool bothInput = mode == OpenMode::Input && channel->mode == OpenMode::Input;
        if (channel->identity == location.entry.identity && !bothInput) {
            if (descriptor >= 0)
                files_->close(descriptor);
            raiseFailure(FailureNumber::FileAlreadyOpen);
        }
    }
}

void ChannelTable::checkOpenable(const HostLocation& location, OpenMode mode,
                                 int descriptor) const {
    // The host's read-only attribute holds even for a process that could ignore it.
    bool refusedHere =
        location.entry.isDirectory || (mode == OpenMode::Output && location.entry.readOnly);
    if (!refusedHere)
        return;
    if (descriptor >= 0)
        files_->close(descriptor);
    raiseFailure(FailureNumber::PathFileAccessError);
}

void ChannelTable::closeChannel(int number) {
    FileChannel* channel = isChannelNumber(number) ? findChannel(number) : nullptr;
    if (channel == nullptr)
        return;
    if (channel->mode == OpenMode::Output) {
        try {
            flush(*channel);
        } catch (const Failure& failure) {
            // A flush that met a full disk has closed the channel already.
            if (findChannel(number) != nullptr)
                closeAfterFailure(*channel, failure.number());
            throw;
        }
    }
    // Bytes held in memory have no host file to close.
    HostStage stage = HostStage::Close;
    HostResult closed = HostResult::success();
    if (channel->handle >= 0) {
        closed = commit(*channel, stage);
        HostResult closedOld = files_->close(channel->handle);
        if (closed.ok())
            closed = closedOld;
    }
    remove(*channel);
    if (!closed.ok())
        refused(stage, closed.error);
}

// Puts the new file in the old one's place before the old file's close lets a
// waiting node take its lock; a refused commit leaves the old file whole. A
// refusal comes with the stage it belongs to.
HostResult ChannelTable::commit(FileChannel& channel, HostStage& stage) {
    if (channel.replacement < 0)
        return HostResult::success();
    HostResult committed = files_->commitReplacement(channel.replacement, channel.hostPath);
    HostResult closed = files_->close(channel.replacement);
    channel.replacement = -1;
    stage = committed.ok() ? HostStage::Close : HostStage::Write;
    return committed.ok() ? closed : committed;
}

void ChannelTable::closeAllChannels(const std::function<void(const Failure&)>& onFailure) {
    while (!open_.empty()) {
        int number = open_.front()->number;
        try {
            closeChannel(number);
        } catch (const Failure& failure) {
            observer_->closeFailed(number, failure.number());
            onFailure(failure);
        }
    }
}

void ChannelTable::writeText(int number, std::string_view text) {
    store(outputChannel(number), text);
}

void ChannelTable::endLine(int number) {
    store(outputChannel(number), "\r\n");
}

void ChannelTable::store(FileChannel& channel, std::string_view bytes) {
    while (!bytes.empty()) {
        if (channel.fill == channelBufferSize) {
            flush(channel);
            // A long piece goes straight to the file rather than through the buffer.
            if (bytes.size() >= channelBufferSize) {
                writeToHost(channel, bytes.data(), bytes.size());
                return;
            }
        }
        std::size_t taken = std::min(channelBufferSize - channel.fill, bytes.size());
        std::memcpy(channel.buffer.data() + channel.fill, bytes.data(), taken);
        channel.fill += taken;
        bytes.remove_prefix(taken);
    }
}

void ChannelTable::flush(FileChannel& channel) {
    if (channel.truncatePending && channel.fill > 0)
        replaceRatherThanCut(channel);
    if (!channel.halfWritten && (channel.truncatePending || channel.fill > 0))
        beginWriting(channel);
    if (channel.truncatePending)
        cutInPlace(channel);
    std::size_t waiting = channel.fill;
    channel.fill = 0;
    if (waiting > 0)
        writeToHost(channel, channel.buffer.data(), waiting);
}

// Where the host can, the bytes go to a new file that takes the old one's
// place at the close, so that a run killed at any moment leaves the old file
// or the whole new one; elsewhere the file is cut and written in place.
void ChannelTable::replaceRatherThanCut(FileChannel& channel) {
    HostResult replacement = files_->openReplacement(channel.handle, channel.hostPath);
    if (!replacement.ok())
        return;
    channel.replacement = static_cast<int>(replacement.value);
    channel.truncatePending = false;
}

void ChannelTable::cutInPlace(FileChannel& channel) {
    channel.changedInPlace = true;
    HostResult cut = files_->truncate(channel.handle);
    if (!cut.ok()) {
        // The cut stays pending: the old content must never show behind new bytes.
        channel.fill = 0;
        refused(HostStage::Write, cut.error);
    }
    channel.truncatePending = false;
}

void ChannelTable::writeToHost(FileChannel& channel, const char* bytes, std::size_t size) {
    HostResult written = files_->write(channel.writeHandle(), bytes, size);
    bool whole = written.ok() && static_cast<std::size_t>(written.value) == size;
    if (!whole && channel.replacement >= 0 && !channel.replacementHoldsBytes &&
        foundNoRoom(written)) {
        writeInPlaceInstead(channel);
        written = files_->write(channel.handle, bytes, size);
        whole = written.ok() && static_cast<std::size_t>(written.value) == size;
    }
    if (channel.replacement >= 0 && written.ok() && written.value > 0)
        channel.replacementHoldsBytes = true;
    if (whole)
        return;
    FailureNumber failure = written.ok() ? FailureNumber::DiskFull
                                         : failureForHostError(HostStage::Write, written.error);
    if (failure == FailureNumber::DiskFull)
        closeAfterFailure(channel, failure);
    raiseFailure(failure);
}

// A disk with no room for a second file may still take the new bytes where
// the old ones stand, as it would had the file been written in place at once.
void ChannelTable::writeInPlaceInstead(FileChannel& channel) {
    files_->close(channel.replacement);
    channel.replacement = -1;
    channel.truncatePending = true;
    cutInPlace(channel);
}

void ChannelTable::closeAfterFailure(FileChannel& channel, FailureNumber failure) {
    // What the disk took stands in the file, as it would had it been written in place.
    HostStage stage = HostStage::Write;
    commit(channel, stage);
    files_->close(channel.handle);  // the failure at hand is the one that counts
    remove(channel);
    raiseFailure(failure);
}

void ChannelTable::beginWriting(FileChannel& channel) {
    channel.halfWritten = true;
    if (++halfWrittenFiles_ == 1 && hangUps_ != nullptr)
        hangUps_->holdHangUps();
}

void ChannelTable::remove(const FileChannel& channel) {
    // A hang-up held meanwhile ends the process here, with every file whole.
    if (channel.halfWritten && --halfWrittenFiles_ == 0 && hangUps_ != nullptr)
        hangUps_->releaseHangUps();
    byNumber_[static_cast<std::size_t>(channel.number)] = nullptr;
    std::erase_if(open_, [&](const auto& open) { return open.get() == &channel; });
}

std::optional<unsigned char> ChannelTable::readByte(int number) {
    FileChannel& channel = inputChannel(number);
    if (channel.atEnd)
        return std::nullopt;
    if (channel.position == channel.count && !refill(channel))
        return std::nullopt;
    auto byte = static_cast<unsigned char>(channel.buffer[channel.position]);
    if (byte == endOfFileByte) {
        channel.atEnd = true;
        return std::nullopt;
    }
    ++channel.position;
    return byte;
}

bool ChannelTable::refill(FileChannel& channel) {
    HostResult got = channel.source->read(channel.buffer.data(), channelBufferSize);
    if (!got.ok())
        refused(HostStage::Read, got.error);
    channel.bufferStart += channel.count;
    channel.count = static_cast<std::size_t>(got.value);
    channel.position = 0;
    // Looked for once per block, not at every look at what is buffered: the
    // byte 26 that ends the file here, and a NUL that a line reader leaves out.
    channel.dataEnd = indexOf(channel, endOfFileByte);
    channel.firstNul = indexOf(channel, 0);
    if (channel.count == 0)
        channel.atEnd = true;
    return channel.count > 0;
}

std::string_view ChannelTable::bufferedInput(int number) {
    FileChannel& channel = inputChannel(number);
    if (channel.atEnd)
        return {};
    if (channel.position == channel.count && !refill(channel))
        return {};
    const char* begin = channel.buffer.data() + channel.position;
    std::size_t size = channel.position < channel.dataEnd ? channel.dataEnd - channel.position : 0;
    // At a byte 26 the file ends here; the byte stays next, as readByte leaves it.
    if (size == 0)
        channel.atEnd = true;
    return {begin, size};
}

void ChannelTable::consumeInput(int number, std::size_t count) {
    FileChannel& channel = inputChannel(number);
    channel.position += std::min(count, channel.count - channel.position);
}

void ChannelTable::unreadByte(int number) {
    FileChannel& channel = inputChannel(number);
    if (channel.position > 0)
        --channel.position;
}

}  // namespace greldock
