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
    // Copies every line left to an Output channel, each with CR LF for its
    // line end, as readLine reads them. Whole lines in CR LF go across as
    // they stand, a run of them in one piece.
    void copyLines(int from, int to);

  private:
    // Reads on to the end of a line begun in line; false when nothing was left.
    bool readRestOfLine(int channel, std::string& line);
    void writeLine(int channel, std::string_view line);
    void appendBytes(std::string& line, std::string_view bytes);
    void skipLineFeedAfterReturn(int channel);

    ChannelTable& channels_;
};

}  // namespace greldock
