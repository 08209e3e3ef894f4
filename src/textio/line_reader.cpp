#include "textio/line_reader.h"

#include "failure/failure.h"

namespace greldock {

namespace {

constexpr unsigned char carriageReturn = 13;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char nul = 0;
constexpr int highestChannelNumber = 255;
constexpr std::int16_t basicTrue = -1;
constexpr std::int16_t basicFalse = 0;

}  // namespace

std::int16_t LineReader::endOfFile(int channel) {
    const FileChannel* open = channels_.find(channel);
    if (open == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (open->mode != OpenMode::Input)
        raiseFailure(FailureNumber::BadFileMode);
    if (open->atEnd)
        return basicTrue;
    if (!channels_.readByte(channel))
        return basicTrue;
    channels_.unreadByte(channel);
    return basicFalse;
}

std::string LineReader::readLine(int channel) {
    const FileChannel* open =
        channel >= 1 && channel <= highestChannelNumber ? channels_.find(channel) : nullptr;
    if (open == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    // Reading lines from a file being written finds nothing to read.
    if (open->mode != OpenMode::Input)
        raiseFailure(FailureNumber::InputPastEndOfFile);

    auto byte = channels_.readByte(channel);
    if (!byte)
        raiseFailure(FailureNumber::InputPastEndOfFile);
    std::string line;
    // Behind an LF (or a run of them) a CR is data, not a line end.
    bool afterLineFeed = false;
    for (; byte; byte = channels_.readByte(channel)) {
        if (*byte == carriageReturn && !afterLineFeed) {
            skipLineFeedAfterReturn(channel);
            break;
        }
        afterLineFeed = *byte == lineFeed;
        if (*byte != nul)
            appendByte(line, *byte);
    }
    return line;
}

void LineReader::appendByte(std::string& line, unsigned char byte) {
    if (line.size() == maxLineLength)
        raiseFailure(FailureNumber::IllegalFunctionCall);
    line.push_back(static_cast<char>(byte));
}

void LineReader::skipLineFeedAfterReturn(int channel) {
    auto next = channels_.readByte(channel);
    if (next && *next != lineFeed)
        channels_.unreadByte(channel);
}

}  // namespace greldock
