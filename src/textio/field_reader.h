#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "textio/channel_table.h"

namespace greldock {

// Reads comma- and line-separated typed values from an Input channel. Each read
// consumes exactly one field and its terminator, through the channel's own
// reading calls alone, so the reader keeps no state: a record read in several
// groups, each with a reader of its own, gives what one group gives.
class FieldReader {
  public:
    // Fails with 52 for a channel number of 0, above 255 or not open, and with
    // 62 for a channel open for Output. Changes nothing in the channel.
    FieldReader(ChannelTable& channels, int channel);

    // End of file before a field begins fails with 62 in all three reads.
    std::string readText();
    std::int16_t readInt16();
    float readFloat32();

  private:
    enum class FieldKind { Text, Number };

    std::string cutField(FieldKind kind);
    void scanQuoted(std::string& raw);
    void scanUnquoted(FieldKind kind, std::optional<unsigned char> byte, std::string& raw);
    void takeOrdinaryRun(FieldKind kind, std::string& raw);
    void finishAfterField();
    void finishLineEnd();
    std::optional<unsigned char> skipBlanks();

    ChannelTable& channels_;
    int channel_;
};

}  // namespace greldock
