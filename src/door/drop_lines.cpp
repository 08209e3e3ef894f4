#include "door/drop_lines.h"

#include "platform/text_bytes.h"
#include "textio/text.h"

namespace greldock {

namespace {

bool isBinary(unsigned char byte) {
    return byte < 32 && byte != '\t' && byte != '\n' && byte != '\r' && byte != endOfFileByte;
}

}  // namespace

bool DropLineSplitter::wantsMore() const {
    return !ended_ && !refusal_ && lines_.size() < wanted_;
}

std::size_t DropLineSplitter::add(std::string_view block) {
    std::size_t taken = 0;
    std::size_t linesBefore = lines_.size();
    while (taken < block.size() && wantsMore() && lines_.size() == linesBefore) {
        auto byte = static_cast<unsigned char>(block[taken++]);
        if (byte == endOfFileByte) {
            ended_ = true;
            break;
        }
        sawData_ = true;
        if (skipLf_) {
            skipLf_ = false;
            if (byte == '\n')
                continue;
        }
        if (byte == '\r' || byte == '\n') {
            skipLf_ = byte == '\r';
            endLine();
        } else if (isBinary(byte)) {
            refuse("holds binary data (byte " + std::to_string(byte) + "), not text");
        } else if (current_.size() == maxTextLength) {
            refuse("is longer than " + std::to_string(maxTextLength) + " bytes");
        } else {
            current_ += static_cast<char>(byte);
        }
    }
    return taken;
}

void DropLineSplitter::finish() {
    // A line cut off by the end or by a byte 26 still counts.
    if (!refusal_ && !current_.empty() && lines_.size() < wanted_)
        endLine();
    ended_ = true;
}

void DropLineSplitter::endLine() {
    lines_.push_back(std::move(current_));
    current_.clear();
}

void DropLineSplitter::refuse(std::string reason) {
    refusal_ = DropFileRefusal{lines_.size() + 1, std::move(reason)};
}

}  // namespace greldock
