#include "door/drop_lines.h"

#include "platform/text_bytes.h"
#include "textio/text.h"

namespace greldock {

namespace {

bool isBinary(unsigned char byte) {
    return byte < 32 && byte != '\t' && byte != '\n' && byte != '\r' && byte != endOfFileByte;
}

// A byte that goes into its line as it is.
bool isLineByte(unsigned char byte) {
    return byte >= 32 || byte == '\t';
}

}  // namespace

bool DropLineSplitter::wantsMore() const {
    return !ended_ && !refusal_ && lines_.size() < wanted_;
}

std::size_t DropLineSplitter::add(std::string_view block) {
    std::size_t taken = 0;
    std::size_t linesBefore = lines_.size();
    while (taken < block.size() && wantsMore() && lines_.size() == linesBefore) {
        // A line is mostly bytes that go into it as they are: they are taken
        // as one run, as far as the longest line allows.
        std::size_t run = 0;
        std::size_t room = maxTextLength - current_.size();
        while (taken + run < block.size() && run < room &&
               isLineByte(static_cast<unsigned char>(block[taken + run])))
            ++run;
        if (run > 0) {
            sawData_ = true;
            skipLf_ = false;
            current_.append(block.substr(taken, run));
            taken += run;
            continue;
        }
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
        } else {
            // Only a byte of a line that has no room left for it comes here.
            refuse("is longer than " + std::to_string(maxTextLength) + " bytes");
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
