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

// The length of the whole lines at the front of a block whose copy, each with
// CR LF for its line end, is their very bytes: each ends in a CR that ends a
// line and an LF behind it. The block holds no NUL; a line may have begun in
// the block before, with a plain byte last. crBehind tells whether a CR stands
// behind them.
std::size_t endOfLinesAsWritten(std::string_view block, bool& crBehind) {
    crBehind = true;
    std::size_t lineStart = 0;  // where the line at hand begins
    std::size_t from = 0;       // where the next CR is looked for
    while (from < block.size()) {
        const void* found = std::memchr(block.data() + from, carriageReturn, block.size() - from);
        if (found == nullptr) {
            crBehind = from > lineStart;
            break;
        }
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
    return lineStart;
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
    if (open->position < open->dataEnd)
        return false;
    return channels_.bufferedInput(channel).empty();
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
    if (!readRestOfLine(channel, line))
        raiseFailure(FailureNumber::InputPastEndOfFile);
}

bool LineReader::readRestOfLine(int channel, std::string& line) {
    const FileChannel& open = *channels_.find(channel);
    bool readAny = false;
    // Behind an LF (or a run of them) a CR is data, not a line end. What a
    // line holds before it is read on here ends in a plain byte.
    bool afterLineFeed = false;
    // Whole runs of plain bytes are taken from the channel's buffer at once;
    // only CR, LF and NUL need a look of their own.
    while (true) {
        std::string_view block = channels_.bufferedInput(channel);
        if (block.empty())
            break;
        readAny = true;
        // Known once the block is in: most blocks hold no NUL to look for.
        bool mayHoldNul = open.firstNul < open.dataEnd;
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
                return true;
            }
            afterLineFeed = byte == lineFeed;
            if (byte != nul)
                appendBytes(line, block.substr(at - 1, 1));
        }
        channels_.consumeInput(channel, block.size());
    }
    return readAny;
}

void LineReader::copyLines(int from, int to) {
    std::string carried;  // the start of a line that runs on into the next block
    std::string line;
    while (true) {
        std::string_view block = channels_.bufferedInput(from);
        if (block.empty())
            break;
        const FileChannel& open = *channels_.find(from);
        bool mayHoldNul = open.firstNul < open.dataEnd;
        bool crBehind = true;
        std::size_t whole = mayHoldNul ? 0 : endOfLinesAsWritten(block, crBehind);
        if (!carried.empty()) {
            // The carried line ends as written in this block, or is read on to its end.
            if (whole == 0) {
                readRestOfLine(from, carried);
                writeLine(to, carried);
                carried.clear();
                continue;
            }
            channels_.writeText(to, carried);
            carried.clear();
        }
        if (whole > 0) {
            channels_.writeText(to, block.substr(0, whole));
            channels_.consumeInput(from, whole);
            block.remove_prefix(whole);
            if (block.empty())
                continue;
        }
        // The plain start of a line that the block cuts off is kept until the
        // next block tells how the line ends.
        bool plainRest = !mayHoldNul && !crBehind &&
                         std::memchr(block.data(), lineFeed, block.size()) == nullptr;
        if (plainRest) {
            carried.assign(block);
            channels_.consumeInput(from, block.size());
            continue;
        }
        readLine(from, line);
        writeLine(to, line);
    }
    // The end of the file completes the last line.
    if (!carried.empty())
        writeLine(to, carried);
}

void LineReader::writeLine(int channel, std::string_view line) {
    channels_.writeText(channel, line);
    channels_.endLine(channel);
}

void LineReader::appendBytes(std::string& line, std::string_view bytes) {
    if (line.size() + bytes.size() > maxLineLength) {
        raiseFailure(FailureNumber::IllegalFunctionCall);
    }
    line.append(bytes);
}

void LineReader::skipLineFeedAfterReturn(int channel) {
    std::string_view next = channels_.bufferedInput(channel);
    if (!next.empty() && static_cast<unsigned char>(next.front()) == lineFeed)
        channels_.consumeInput(channel, 1);
}

}  // namespace greldock
