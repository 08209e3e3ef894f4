#include "textio/field_reader.h"

#include <string_view>

#include "failure/failure.h"
#include "platform/text_bytes.h"
#include "textio/number_parser.h"
#include "textio/text.h"

namespace greldock {

namespace {

constexpr unsigned char blank = ' ';
constexpr unsigned char comma = ',';
constexpr unsigned char quote = '"';

// The value of a text field: leading blanks, tabs and LFs go; a double quote
// then takes everything up to the next one unchanged; otherwise trailing
// blanks (not tabs) go.
std::string textFromRawField(std::string_view raw) {
    std::size_t start = raw.find_first_not_of(" \t\n");
    if (start == std::string_view::npos)
        return {};
    raw.remove_prefix(start);
    if (raw.front() == quote) {
        raw.remove_prefix(1);
        return std::string(raw.substr(0, raw.find(quote)));
    }
    return std::string(raw.substr(0, raw.find_last_not_of(' ') + 1));
}

template <typename Value>
Value valueOrFailure(const NumberConversion<Value>& conversion) {
    if (!conversion.ok())
        raiseFailure(*conversion.failure);
    return conversion.value;
}

}  // namespace

FieldReader::FieldReader(ChannelTable& channels, int channel)
    : channels_(channels), channel_(channel) {
    if (channel < 1 || channel > highestChannelNumber) {
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    }
    const FileChannel* open = channels.find(channel);
    if (open == nullptr)
        raiseFailure(FailureNumber::BadFileNameOrNumber);
    if (open->mode != OpenMode::Input)
        raiseFailure(FailureNumber::InputPastEndOfFile);
}

std::string FieldReader::readText() {
    std::string text = textFromRawField(cutField(FieldKind::Text));
    // A text value holds at most 32,767 bytes, as for every other text made.
    if (text.size() > maxTextLength)
        raiseFailure(FailureNumber::IllegalFunctionCall);
    return text;
}

std::int16_t FieldReader::readInt16() {
    return valueOrFailure(convertToInt16(cutField(FieldKind::Number)));
}

float FieldReader::readFloat32() {
    return valueOrFailure(convertToFloat32(cutField(FieldKind::Number)));
}

// Cuts the next field from the channel and consumes its terminator.
std::string FieldReader::cutField(FieldKind kind) {
    std::optional<unsigned char> first = skipBlanks();
    if (!first)
        raiseFailure(FailureNumber::InputPastEndOfFile);
    std::string raw;
    if (kind == FieldKind::Text && *first == quote) {
        raw += static_cast<char>(quote);
        scanQuoted(raw);
    } else {
        scanUnquoted(kind, first, raw);
    }
    return raw;
}

// Only a double quote ends a quoted field; commas, CR and LF go into it.
void FieldReader::scanQuoted(std::string& raw) {
    while (std::optional<unsigned char> byte = channels_.readByte(channel_)) {
        if (*byte == quote) {
            finishAfterField();
            return;
        }
        if (*byte != nul)
            raw += static_cast<char>(*byte);
    }
}

void FieldReader::scanUnquoted(FieldKind kind, std::optional<unsigned char> byte,
                               std::string& raw) {
    while (byte) {
        if (*byte == carriageReturn) {
            finishLineEnd();
            return;
        }
        if (*byte == comma)
            return;
        if (kind == FieldKind::Number && *byte == blank) {
            finishAfterField();
            return;
        }
        if (*byte == lineFeed) {
            // An LF does not end the field. A text drops it, a number keeps it
            // (it is ignored inside a number); one CR behind a run of LFs is
            // dropped, so LF-only and LF CR line ends run on into the next line.
            while (byte == lineFeed) {
                if (kind == FieldKind::Number)
                    raw += static_cast<char>(lineFeed);
                byte = channels_.readByte(channel_);
            }
            if (byte == carriageReturn)
                byte = channels_.readByte(channel_);
            continue;
        }
        if (*byte != nul)
            raw += static_cast<char>(*byte);
        takeOrdinaryRun(kind, raw);
        byte = channels_.readByte(channel_);
    }
    // End of file ends the field; nothing more is left to consume.
}

// Takes the bytes that need no decision (all but those scanUnquoted looks at)
// straight from the channel's buffer, as one run: a field is mostly such
// bytes, and a byte at a time costs a call each.
void FieldReader::takeOrdinaryRun(FieldKind kind, std::string& raw) {
    std::string_view buffered = channels_.bufferedInput(channel_);
    std::size_t run = 0;
    while (run < buffered.size()) {
        auto byte = static_cast<unsigned char>(buffered[run]);
        bool decides = byte == carriageReturn || byte == comma || byte == lineFeed || byte == nul ||
                       (kind == FieldKind::Number && byte == blank);
        if (decides)
            break;
        ++run;
    }
    raw.append(buffered.substr(0, run));
    channels_.consumeInput(channel_, run);
}

// Behind a closing quote or a blank that ended a number: blanks, then one comma
// or line end; any other byte is left to begin the next field.
void FieldReader::finishAfterField() {
    std::optional<unsigned char> byte = skipBlanks();
    if (!byte || *byte == comma)
        return;
    if (*byte == carriageReturn) {
        finishLineEnd();
        return;
    }
    channels_.unreadByte(channel_);
}

// CR LF is one line end and a lone CR is one too.
void FieldReader::finishLineEnd() {
    std::optional<unsigned char> byte = channels_.readByte(channel_);
    if (byte && *byte != lineFeed)
        channels_.unreadByte(channel_);
}

// The first byte that is not a blank, already consumed, or end of file.
std::optional<unsigned char> FieldReader::skipBlanks() {
    std::optional<unsigned char> byte = channels_.readByte(channel_);
    while (byte == blank) byte = channels_.readByte(channel_);
    return byte;
}

}  // namespace greldock
