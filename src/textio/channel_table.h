#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/drive_table.h"
#include "platform/host_files.h"
#include "platform/host_locator.h"
#include "platform/host_process.h"
#include "textio/host_failures.h"
#include "textio/optional_observer.h"

namespace greldock {

enum class OpenMode : std::uint8_t { Input = 1, Output = 2 };

inline constexpr std::size_t channelBufferSize = 512;
// Channels are numbered 1 to this.
inline constexpr int highestChannelNumber = 255;

// Where the bytes of an Input channel come from, a block at a time: the host
// file the channel opened, or bytes held in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes into buffer; none at the end.
    virtual HostResult read(char* buffer, std::size_t size) = 0;
};

// One open file bound to a channel number, with its 512-byte buffer.
struct FileChannel {
    int number = 0;
    OpenMode mode = OpenMode::Input;
    int handle = -1;
    std::string fullPath;   // the DOS full path, compared to find a file already open
    std::string hostPath;   // where the file lies on the host
    FileIdentity identity;  // the host file, compared to find the same file under other names
    std::array<char, channelBufferSize> buffer{};
    std::size_t fill = 0;          // Output: bytes waiting in the buffer
    std::size_t count = 0;         // Input: valid bytes in the buffer
    std::size_t position = 0;      // Input: index of the next byte to deliver
    std::size_t dataEnd = 0;       // Input: index of the first byte 26 in the buffer, else count
    std::size_t firstNul = 0;      // Input: index of the first NUL in the buffer, else count
    bool truncatePending = false;  // Output: the file is still to be cut at the first flush
    bool halfWritten = false;      // Output: the host file has been changed and is not closed yet
    bool atEnd = false;            // Input: the end of the file has been met
    // Output: the new file the bytes go to, which takes the old one's place
    // at the close; -1 while the bytes go to the file itself.
    int replacement = -1;
    bool replacementHoldsBytes = false;  // Output: a write to the replacement has taken bytes
    bool changedInPlace = false;         // Output: the file itself has been cut since its open

    // Input: what the buffer is filled from. A channel on bytes in memory has
    // no host handle (-1).
    std::unique_ptr<ByteSource> source;
    // Input: the file offset of the buffer's first byte.
    std::uint64_t bufferStart = 0;

    // Input: the file offset of the next byte to deliver, which is the count
    // of bytes delivered so far.
    std::uint64_t offset() const { return bufferStart + position; }
    // Output: where written bytes go.
    int writeHandle() const { return replacement >= 0 ? replacement : handle; }
};

// Sees what the channels do, for a program that explains a run; the table
// works the same with or without one. An open attempt reports its path as
// built, then, as far as the attempt gets, the resolved DOS path and where it
// lands on the host, then its outcome.
class ChannelObserver {
  public:
    virtual ~ChannelObserver() = default;
    virtual void openAttempted(int /*number*/, OpenMode /*mode*/, std::string_view /*path*/) {}
    virtual void pathResolved(const std::string& /*fullPath*/) {}
    virtual void hostLocated(const HostLocation& /*location*/) {}
    virtual void openSucceeded(int /*number*/) {}
    virtual void openFailed(int /*number*/, FailureNumber /*failure*/) {}
    // A close at the end of the run that failed; closing goes on with the rest.
    virtual void closeFailed(int /*number*/, FailureNumber /*failure*/) {}
};

// The numbered channels that are open, in the order in which they were opened.
class ChannelTable {
  public:
    ChannelTable(HostFiles& files, const DriveTable& drives)
        : files_(&files), ownLocator_(std::in_place, files, drives), locator_(&*ownLocator_) {}
    // A table that looks paths up with a locator shared with other tables of
    // the process, and with what it has kept of the host's directories; the
    // locator works on the same files.
    ChannelTable(HostFiles& files, HostLocator& locator) : files_(&files), locator_(&locator) {}
    // A table without a host, whose channels are opened on bytes in memory
    // alone (openBytes), so that a program can parse a string as a file.
    ChannelTable() = default;
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    void openChannel(std::string_view path, int number, OpenMode mode);
    // Opens an Input channel on bytes that the caller keeps alive while it is
    // open; it reads them as it reads a file.
    void openBytes(std::string_view bytes, int number);
    // Flushes and closes; for a number with no open channel it does nothing.
    void closeChannel(int number);
    // Closes every open channel in the order of opening. A failure while closing
    // one is handed to onFailure and closing goes on with the rest.
    void closeAllChannels(const std::function<void(const Failure&)>& onFailure);

    void writeText(int number, std::string_view text);
    void endLine(int number);

    // The next byte, or nothing at the end of the file (a byte 26 ends it too).
    std::optional<unsigned char> readByte(int number);
    // Steps back over the byte the last readByte delivered.
    void unreadByte(int number);
    // The bytes read ahead on an Input channel from the next one to deliver,
    // refilling the buffer when it is used up, so that a reader can scan a whole
    // block at once. It stops in front of a byte 26, and is empty at the end of
    // the file, which it marks as readByte does.
    std::string_view bufferedInput(int number);
    // Delivers the first count bytes that bufferedInput offered.
    void consumeInput(int number, std::size_t count);

    // The open channel on a number, or null.
    const FileChannel* find(int number) const;
    std::vector<int> openNumbers() const;

    // Null for none, the usual case.
    void setObserver(ChannelObserver* observer) { observer_.set(observer); }
    // The process whose hang-ups are held from the moment a file's old
    // content is first changed until that file is closed, so that a hang-up
    // never leaves a file half written, yet is never held across a wait in
    // which no file is half written; null holds none.
    void holdHangUpsWhileWriting(HostProcess* process) { hangUps_ = process; }

  private:
    void openUnobserved(std::string_view path, int number, OpenMode mode);
    void checkNumberFree(int number) const;
    void add(std::unique_ptr<FileChannel> channel);
    // Reads the next block; false, with atEnd set, when the file has no more.
    bool refill(FileChannel& channel);
    FileChannel* findChannel(int number);
    FileChannel& outputChannel(int number);
    FileChannel& inputChannel(int number);
    void checkNotAlreadyOpen(const std::string& fullPath, OpenMode mode) const;
    struct Probe;
    HostResult probeExact(const std::string& hostPath, OpenMode mode, HostEntry& entry,
                          Probe& probe);
    int openWithHangUpsLetThrough(FileChannel& channel);
    int openHostFile(FileChannel& channel);
    int createHostFile(HostLocation& location);
    void checkNotOpenElsewhere(const HostLocation& location, OpenMode mode, int descriptor) const;
    void checkOpenable(const HostLocation& location, OpenMode mode, int descriptor) const;
    void store(FileChannel& channel, std::string_view bytes);
    void flush(FileChannel& channel);
    void replaceRatherThanCut(FileChannel& channel);
    void cutInPlace(FileChannel& channel);
    void writeInPlaceInstead(FileChannel& channel);
    HostResult commit(FileChannel& channel, HostStage& stage);
    void writeToHost(FileChannel& channel, const char* bytes, std::size_t size);
    [[noreturn]] void closeAfterFailure(FileChannel& channel, FailureNumber failure);
    void remove(const FileChannel& channel);
    void beginWriting(FileChannel& channel);

    HostFiles* files_ = nullptr;             // null for a table without a host
    std::optional<HostLocator> ownLocator_;  // unless shared
    HostLocator* locator_ = nullptr;  // keeps what it read of the host's directories for the run
    std::vector<std::unique_ptr<FileChannel>> open_;  // in the order of opening
    // The same channels by number, since every read and write looks one up.
    std::array<FileChannel*, 256> byNumber_{};
    OptionalObserver<ChannelObserver> observer_;
    HostProcess* hangUps_ = nullptr;
    int halfWrittenFiles_ = 0;
};

}  // namespace greldock
