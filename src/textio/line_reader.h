#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textio/channel_table.h"
#include "textio/text.h"

namespace greldock {

// The longest line a read gives, one byte short of the longest text (text.h);
// a longer line is failure 5.
inline constexpr std::size_t maxLineLength = maxTextLength - 1;

// Reads whole lines from an Input channel and tells whether anything is left.
// It keeps no state of its own: the channel's position is all that carries over.
class LineReader {
  public:
    explicit LineReader(ChannelTable& channels) : channels_(channels) {}

    // Whether nothing is left to read; consumes nothing.
    bool endOfFile(int channel);
    // The next line without the CR that ended it (an LF behind that CR is
    // consumed too). A lone LF does not end a line, NUL bytes are dropped and
    // the end of the file completes the last line.
    std::string readLine(int channel);
    // The same into a line kept by the caller, so that a copy loop can reuse
    // one buffer for every line.
    void readLine(int channel, std::string& line);
    // The next line as readLine gives it. When the whole line and the LF
    // behind its CR lie in the channel's buffer, the text is a view of the
    // buffer, good until the next read on the channel, and no byte is copied;
    // otherwise it is read into spill and the text is spill.
    std::string_view readLineInPlace(int channel, std::string& spill);
    // The whole lines at the front of the channel's buffer whose copy, each
    // with CR LF for its line end, is their very bytes: each ends in a CR that
    // ends a line and an LF behind it, and none holds a NUL. They are
    // consumed, and the view is good until the next read on the channel. It is
    // empty when the next line is not such a line or does not lie whole in the
    // buffer, and when every byte read is observed one by one. When lines were
    // taken and the buffer holds more, that next line is of another form, and
    // oddLineNext is set: readLine is the way to read it.
    std::string_view takeLinesAsWritten(int channel, bool& oddLineNext);

  private:
    void appendBytes(std::string& line, std::string_view bytes);
    void skipLineFeedAfterReturn(int channel);

    ChannelTable& channels_;
};

}  // namespace greldock
