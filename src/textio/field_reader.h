#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/channel_table.h"

namespace greldock {

// The bytes of one field as its read cuts them, kept only as far as they can
// still change what the read gives, so that a field of any length costs no
// more memory than the longest value a read can give.
//   - A text field keeps its value as it forms: leading blanks, tabs and LFs
//     are not kept; behind a leading double quote, the bytes up to the next
//     one; otherwise every byte, trailing blanks counted but not kept until a
//     byte follows them. Past the longest text value it keeps nothing more
//     and knows the value is too long.
//   - A numeric field keeps the bytes a conversion looks at: none of the
//     leading blanks, tabs and LFs, one of the zeros that lead a radix
//     number's digits, and at most numberBytesExamined bytes.
class FieldBytes {
  public:
    enum class Kind { Text, Number };

    explicit FieldBytes(Kind kind) : kind_(kind) {}

    void add(char byte);
    void add(std::string_view bytes);

    // The text field's value; only when it is not too long.
    const std::string& text() const { return kept_; }
    bool textTooLong() const { return tooLong_; }
    // What a numeric field gives a conversion.
    std::string_view number() const { return kept_; }

  private:
    enum class TextPart { Leading, Quoted, Plain, Closed };

    void addText(char byte);
    void addNumber(char byte);
    void keepPendingBlanks();
    void keep(std::string_view bytes);

    Kind kind_;
    std::string kept_;
    TextPart part_ = TextPart::Leading;
    std::size_t pendingBlanks_ = 0;  // blanks behind the text kept, not kept yet
    bool tooLong_ = false;
};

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
    using FieldKind = FieldBytes::Kind;

    FieldBytes cutField(FieldKind kind);
    void scanQuoted(FieldBytes& raw);
    void scanUnquoted(FieldKind kind, std::optional<unsigned char> byte, FieldBytes& raw);
    void takeOrdinaryRun(FieldKind kind, FieldBytes& raw);
    void finishAfterField();
    void finishLineEnd();
    std::optional<unsigned char> skipBlanks();

    ChannelTable& channels_;
    int channel_;
};

}  // namespace greldock
