#include "textio/line_reader.h"

#include <cstring>
#include <string_view>

#include "failure/failure.h"
#include "platform/text_bytes.h"

namespace greldock {

namespace {

// Where the run of plain bytes from a position ends: at the first byte that can
// end a line or that a line leaves out (CR, LF, NUL), or at the end of the block.
// A CR usually comes first, so the other two are only looked for in front of it.
// mayHoldNul is false when the block is known to hold no NUL.
std::size_t endOfPlainBytes(std::string_view block, std::size_t from, bool mayHoldNul = true) {
    std::string_view rest = block.substr(from);
    std::size_t end = rest.size();
    for (char special : {char(carriageReturn), char(lineFeed), char(nul)}) {
        if (special == char(nul) && !mayHoldNul)
            break;
        if (const void* found = std::memchr(rest.data(), special, end)) {
            end = static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
        }
    }
    return from + end;
}

}  // namespace

bool LineReader::endOfFile(int channel) {
    const FileChannel* open = channels_.find(channel);
    if (open == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (open->mode != OpenMode::Input)
        raiseFailure(FailureNumber::BadFileMode);
    if (open->atEnd)
        return true;
    // Looking at the buffer reads what readByte would, without the step back.
    if (!channels_.observed()) {
        if (open->position < open->dataEnd)
            return false;
        return channels_.bufferedInput(channel).empty();
    }
    if (!channels_.readByte(channel))
        return true;
    channels_.unreadByte(channel);
    return false;
}

std::string LineReader::readLine(int channel) {
    std::string line;
    readLine(channel, line);
    return line;
}

void LineReader::readLine(int channel, std::string& line) {
    const FileChannel* open =
        channel >= 1 && channel <= highestChannelNumber ? channels_.find(channel) : nullptr;
    if (open == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    // Reading lines from a file being written finds nothing to read.
    if (open->mode != OpenMode::Input)
        raiseFailure(FailureNumber::InputPastEndOfFile);

    line.clear();
    bool readAny = false;
    // Behind an LF (or a run of them) a CR is data, not a line end.
    bool afterLineFeed = false;
    // Whole runs of plain bytes are taken from the channel's buffer at once;
    // only CR, LF and NUL need a look of their own.
    while (true) {
        std::string_view block = channels_.bufferedInput(channel);
        if (block.empty())
            break;
        readAny = true;
        // Known once the block is in: most blocks hold no NUL to look for.
        bool mayHoldNul = open->firstNul < open->dataEnd;
        std::size_t at = 0;
        while (at < block.size()) {
            std::size_t plain = endOfPlainBytes(block, at, mayHoldNul);
            if (plain > at) {
                appendBytes(line, block.substr(at, plain - at));
                afterLineFeed = false;
                at = plain;
                continue;
            }
            auto byte = static_cast<unsigned char>(block[at++]);
            if (byte == carriageReturn && !afterLineFeed) {
                channels_.consumeInput(channel, at);
                skipLineFeedAfterReturn(channel);
                return;
            }
            afterLineFeed = byte == lineFeed;
            if (byte != nul)
                appendBytes(line, block.substr(at - 1, 1));
        }
        channels_.consumeInput(channel, block.size());
    }
    if (!readAny)
        raiseFailure(FailureNumber::InputPastEndOfFile);
}

std::string_view LineReader::readLineInPlace(int channel, std::string& spill) {
    const FileChannel* open =
        channel >= 1 && channel <= highestChannelNumber ? channels_.find(channel) : nullptr;
    if (open != nullptr && open->mode == OpenMode::Input) {
        std::string_view block = channels_.bufferedInput(channel);
        std::size_t end = endOfPlainBytes(block, 0, open->firstNul < open->dataEnd);
        // Taking the line, its CR and its LF at once delivers the very bytes,
        // in the same order, that reading them one step after another does.
        if (end + 1 < block.size() && static_cast<unsigned char>(block[end]) == carriageReturn &&
            static_cast<unsigned char>(block[end + 1]) == lineFeed) {
            channels_.consumeInput(channel, end + 2);
            return block.substr(0, end);
        }
    }
    readLine(channel, spill);
    return spill;
}

std::string_view LineReader::takeLinesAsWritten(int channel, bool& oddLineNext) {
    oddLineNext = false;
    const FileChannel* open =
        channel >= 1 && channel <= highestChannelNumber ? channels_.find(channel) : nullptr;
    if (open == nullptr || open->mode != OpenMode::Input || channels_.observed())
        return {};
    std::string_view block = channels_.bufferedInput(channel);
    // The block looked at may have just been read: its NUL is known only now.
    if (open->firstNul < open->dataEnd)
        return {};
    std::size_t lineStart = 0;  // where the line at hand begins
    std::size_t from = 0;       // where the next CR is looked for
    while (from < block.size()) {
        const void* found = std::memchr(block.data() + from, carriageReturn, block.size() - from);
        if (found == nullptr)
            break;
        auto at = static_cast<std::size_t>(static_cast<const char*>(found) - block.data());
        // Behind an LF of the same line a CR is data, copied as it stands.
        if (at > lineStart && static_cast<unsigned char>(block[at - 1]) == lineFeed) {
            from = at + 1;
            continue;
        }
        // A CR with no LF behind it, or with the next block still to tell,
        // leaves its line to readLine.
        if (at + 1 == block.size() || static_cast<unsigned char>(block[at + 1]) != lineFeed)
            break;
        lineStart = from = at + 2;
    }
    channels_.consumeInput(channel, lineStart);
    oddLineNext = lineStart > 0 && lineStart < block.size();
    return block.substr(0, lineStart);
}

void LineReader::appendBytes(std::string& line, std::string_view bytes) {
    if (line.size() + bytes.size() > maxLineLength) {
        raiseFailure(FailureNumber::IllegalFunctionCall);
    }
    line.append(bytes);
}

void LineReader::skipLineFeedAfterReturn(int channel) {
    if (!channels_.observed()) {
        std::string_view next = channels_.bufferedInput(channel);
        if (!next.empty() && static_cast<unsigned char>(next.front()) == lineFeed)
            channels_.consumeInput(channel, 1);
        return;
    }
    auto next = channels_.readByte(channel);
    if (next && *next != lineFeed)
        channels_.unreadByte(channel);
}

}  // namespace greldock
