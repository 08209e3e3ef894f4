// Fuzzes the field reader on arbitrary file bytes with an arbitrary sequence of
// read kinds, and the number conversion on arbitrary raw fields.
//
// Input: the low 4 bits of the first byte give how many kind bytes follow (1 to
// 16), its high 4 bits how far the file is shifted by blanks in front for a
// second reading; each kind byte chooses text, 16-bit integer or float. The
// rest is the file. The kinds are used in turn, over and over, until a read
// meets the end of the file.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "support/drive_files.h"
#include "support/scratch.h"
#include "textio/channel_table.h"
#include "textio/field_reader.h"
#include "textio/number_parser.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

enum class ReadKind { Text, Int16, Float32 };

constexpr int fieldChannel = 1;
constexpr unsigned char endOfFileByte = 26;

bool isReadFailure(FailureNumber number) {
    switch (number) {
        case FailureNumber::InputPastEndOfFile:
        case FailureNumber::Overflow:
        case FailureNumber::TypeMismatch:
        case FailureNumber::IllegalFunctionCall:  // a text longer than a text value holds
            return true;
        default:
            return false;
    }
}

bool isSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    return true;
}

// The bytes a read of the file sees: everything in front of the first byte 26.
std::string_view readableBytes(std::string_view file) {
    return file.substr(0, file.find(static_cast<char>(endOfFileByte)));
}

// How far into the file the channel's next byte lies.
std::size_t consumed(const ChannelTable& channels, const DriveFiles& files) {
    const FileChannel* channel = channels.find(fieldChannel);
    return files.bytesRead(channel->handle) - (channel->count - channel->position);
}

void checkText(const std::string& value, std::string_view fieldBytes) {
    require(value.size() <= 32767, "a text value holds at most 32,767 bytes");
    require(value.find('\0') == std::string::npos, "NUL never reaches a text value");
    require(value.find(static_cast<char>(endOfFileByte)) == std::string::npos,
            "byte 26 never reaches a text value");
    require(isSubsequence(value, fieldBytes), "a text value comes from the bytes of its field");
    if (fieldBytes.find('"') != std::string_view::npos)
        return;
    // Without a quote the field was cut at a comma or line end and trimmed.
    require(value.find_first_of("\r\n,") == std::string::npos,
            "an unquoted text holds no CR, LF or comma");
    require(value.empty() || (value.back() != ' ' && value.front() != ' ' && value.front() != '\t'),
            "an unquoted text is trimmed");
}

// Reads the file with the kinds in turn until the end of the file; gives what
// each read gave, a value or a failure number, one text per read.
std::vector<std::string> readFields(std::string_view file, const std::vector<ReadKind>& kinds) {
    std::vector<std::string> outcomes;
    const std::string& drive = scratchDirectory();
    writeHostFile(drive + "/FIELDS.TXT", file);
    DriveFiles files(drive);
    DriveTable drives = DriveTable::fromRoots({{'C', drive}}, drive);
    ChannelTable channels(files, drives);
    channels.openChannel("C:\\FIELDS.TXT", fieldChannel, OpenMode::Input);

    std::string_view readable = readableBytes(file);
    std::size_t before = 0;
    // Every read that does not meet the end consumes at least one byte.
    for (std::size_t reads = 0;; ++reads) {
        require(reads <= readable.size() + 1, "every read consumes a byte");
        ReadKind kind = kinds[reads % kinds.size()];
        try {
            FieldReader reader(channels, fieldChannel);
            if (kind == ReadKind::Text) {
                std::string value = reader.readText();
                std::size_t after = consumed(channels, files);
                require(after <= readable.size(), "a read stays in front of the end");
                checkText(value, readable.substr(before, after - before));
                outcomes.push_back("text " + value);
            } else if (kind == ReadKind::Int16) {
                outcomes.push_back("int16 " + std::to_string(reader.readInt16()));
            } else {
                float value = reader.readFloat32();
                require(std::isfinite(value), "a float read is finite");
                std::uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                outcomes.push_back("float " + std::to_string(bits));
            }
        } catch (const Failure& failure) {
            require(isReadFailure(failure.number()), "a read fails only with 62, 6, 13 or 5");
            outcomes.push_back("failure " + std::to_string(static_cast<int>(failure.number())));
            if (failure.number() == FailureNumber::InputPastEndOfFile) {
                require(consumed(channels, files) == readable.size(),
                        "62 only once every byte is consumed");
                break;
            }
        }
        std::size_t after = consumed(channels, files);
        require(after > before, "every read consumes a byte");
        require(after <= readable.size(), "a read stays in front of the end");
        before = after;
    }
    // The end of the file stays the end.
    try {
        FieldReader(channels, fieldChannel).readText();
        require(false, "a read behind the end fails");
    } catch (const Failure& failure) {
        require(failure.number() == FailureNumber::InputPastEndOfFile, "behind the end: 62");
    }
    channels.closeChannel(fieldChannel);
    return outcomes;
}

// The two targets see one value: a 16-bit result implies a float result near it.
void convertRawField(std::string_view raw) {
    NumberConversion<std::int16_t> whole = convertToInt16(raw);
    NumberConversion<float> single = convertToFloat32(raw);
    for (const auto& failure : {whole.failure, single.failure}) {
        require(!failure || *failure == FailureNumber::Overflow ||
                    *failure == FailureNumber::TypeMismatch,
                "a conversion fails only with 6 or 13");
    }
    if (single.ok())
        require(std::isfinite(single.value), "a converted float is finite");
    if (whole.ok()) {
        require(single.ok(), "a value that fits 16 bits fits a float");
        require(std::fabs(single.value - static_cast<float>(whole.value)) <= 0.5F + 0.01F,
                "the 16-bit value is the float value rounded");
    }
}

// 1 to 511 blanks, from the high bits of the first byte.
std::size_t shiftFor(unsigned char first) {
    return 1 + static_cast<std::size_t>(first >> 4) * 34;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    std::size_t kindCount = static_cast<unsigned char>(input[0]) % 16 + 1;
    input.remove_prefix(1);
    std::vector<ReadKind> kinds;
    for (std::size_t i = 0; i < kindCount && !input.empty(); ++i) {
        kinds.push_back(static_cast<ReadKind>(static_cast<unsigned char>(input[0]) % 3));
        input.remove_prefix(1);
    }
    if (kinds.empty())
        kinds.push_back(ReadKind::Text);
    std::vector<std::string> outcomes = readFields(input, kinds);
    // Blanks in front of the first field are skipped, so the same reads of the
    // file behind them give the same outcomes, with every 512-byte block edge
    // falling elsewhere in the fields.
    std::string shifted(shiftFor(static_cast<unsigned char>(data[0])), ' ');
    shifted += input;
    require(readFields(shifted, kinds) == outcomes, "blanks in front change no field");
    convertRawField(input);
    return 0;
}
