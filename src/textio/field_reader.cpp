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

template <typename Value>
Value valueOrFailure(const NumberConversion<Value>& conversion) {
    if (!conversion.ok())
        raiseFailure(*conversion.failure);
    return conversion.value;
}

char upper(char byte) {
    return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
}

// Whether what a numeric field kept so far is a radix prefix and one zero.
bool isRadixLeadingZero(std::string_view kept) {
    if (kept == "&0")
        return true;
    return kept.size() == 3 && kept[0] == '&' && (upper(kept[1]) == 'H' || upper(kept[1]) == 'O') &&
           kept[2] == '0';
}

}  // namespace

void FieldBytes::add(char byte) {
    if (kind_ == Kind::Text)
        addText(byte);
    else
        addNumber(byte);
}

// A run of bytes, most often the whole field at once: the usual cases keep
// it in one step.
void FieldBytes::add(std::string_view bytes) {
    bool full = kind_ == Kind::Text ? tooLong_ : kept_.size() >= numberBytesExamined;
    if (full)
        return;
    if (kind_ == Kind::Text && part_ == TextPart::Plain) {
        std::size_t last = bytes.find_last_not_of(' ');
        if (last == std::string_view::npos) {
            pendingBlanks_ += bytes.size();
            return;
        }
        keepPendingBlanks();
        keep(bytes.substr(0, last + 1));
        pendingBlanks_ = bytes.size() - last - 1;
        return;
    }
    for (char byte : bytes) add(byte);
}

void FieldBytes::addText(char byte) {
    switch (part_) {
        case TextPart::Leading:
            if (byte == ' ' || byte == '\t' || byte == static_cast<char>(lineFeed))
                return;
            if (byte == static_cast<char>(quote)) {
                part_ = TextPart::Quoted;
                return;
            }
            part_ = TextPart::Plain;
            addText(byte);
            return;
        case TextPart::Quoted:
            // Behind the closing quote nothing belongs to the value.
            if (byte == static_cast<char>(quote))
                part_ = TextPart::Closed;
            else
                keep(std::string_view(&byte, 1));
            return;
        case TextPart::Plain:
            // Trailing blanks are not part of the value; blanks inside are.
            if (byte == ' ') {
                ++pendingBlanks_;
                return;
            }
            keepPendingBlanks();
            keep(std::string_view(&byte, 1));
            return;
        case TextPart::Closed:
            return;
    }
}

void FieldBytes::addNumber(char byte) {
    if (kept_.empty() && isNumberLeadingSkip(byte))
        return;
    // Zeros in front of a radix number's digits change nothing: one stands for all.
    if (byte == '0' && isRadixLeadingZero(kept_))
        return;
    if (kept_.size() < numberBytesExamined)
        kept_ += byte;
}

void FieldBytes::keepPendingBlanks() {
    if (pendingBlanks_ > maxTextLength)
        tooLong_ = true;
    else
        keep(std::string(pendingBlanks_, ' '));
    pendingBlanks_ = 0;
}

void FieldBytes::keep(std::string_view bytes) {
    if (tooLong_)
        return;
    if (kept_.size() + bytes.size() > maxTextLength) {
        tooLong_ = true;
        return;
    }
    kept_.append(bytes);
}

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
    FieldBytes field = cutField(FieldKind::Text);
    // A text value holds at most 32,767 bytes, as for every other text made.
    // The whole field is still cut first, so the read ends where it always did.
    if (field.textTooLong())
        raiseFailure(FailureNumber::IllegalFunctionCall);
    return field.text();
}

std::int16_t FieldReader::readInt16() {
    return valueOrFailure(convertToInt16(cutField(FieldKind::Number).number()));
}

float FieldReader::readFloat32() {
    return valueOrFailure(convertToFloat32(cutField(FieldKind::Number).number()));
}

// Cuts the next field from the channel and consumes its terminator.
FieldBytes FieldReader::cutField(FieldKind kind) {
    std::optional<unsigned char> first = skipBlanks();
    if (!first)
        raiseFailure(FailureNumber::InputPastEndOfFile);
    FieldBytes raw(kind);
    if (kind == FieldKind::Text && *first == quote) {
        raw.add(static_cast<char>(quote));
        scanQuoted(raw);
    } else {
        scanUnquoted(kind, first, raw);
    }
    return raw;
}

// Only a double quote ends a quoted field; commas, CR and LF go into it.
void FieldReader::scanQuoted(FieldBytes& raw) {
    while (std::optional<unsigned char> byte = channels_.readByte(channel_)) {
        if (*byte == quote) {
            finishAfterField();
            return;
        }
        if (*byte != nul)
            raw.add(static_cast<char>(*byte));
    }
}

void FieldReader::scanUnquoted(FieldKind kind, std::optional<unsigned char> byte, FieldBytes& raw) {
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
                    raw.add(static_cast<char>(lineFeed));
                byte = channels_.readByte(channel_);
            }
            if (byte == carriageReturn)
                byte = channels_.readByte(channel_);
            continue;
        }
        if (*byte != nul)
            raw.add(static_cast<char>(*byte));
        takeOrdinaryRun(kind, raw);
        byte = channels_.readByte(channel_);
    }
    // End of file ends the field; nothing more is left to consume.
}

// Takes the bytes that need no decision (all but those scanUnquoted looks at)
// straight from the channel's buffer, as one run: a field is mostly such
// bytes, and a byte at a time costs a call each.
void FieldReader::takeOrdinaryRun(FieldKind kind, FieldBytes& raw) {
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
    raw.add(buffered.substr(0, run));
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
