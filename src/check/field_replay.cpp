#include "check/field_replay.h"

#include <array>

#include "textio/field_reader.h"

namespace greldock {

namespace {

constexpr std::array<FieldDefinition, 3> configTable{{
    {1, "bbsPath", FieldKind::Text, true},
    {2, "unvalidatedLevel", FieldKind::Int16, false},
    {3, "templateName", FieldKind::Text, false},
}};

constexpr std::array<FieldDefinition, 21> callerTable{{
    {1, "userNumber", FieldKind::Text, true},
    {2, "userName", FieldKind::Text, false},
    {3, "ignoredText3", FieldKind::Text, false},
    {4, "securityLevel", FieldKind::Int16, false},
    {5, "ignoredText5", FieldKind::Text, false},
    {6, "ansi", FieldKind::Text, true},
    {7, "ignoredNumber7", FieldKind::Float32, false},
    {8, "phone", FieldKind::Text, false},
    {9, "city", FieldKind::Text, false},
    {10, "state", FieldKind::Text, false},
    {11, "birthdate", FieldKind::Text, false},
    {12, "node", FieldKind::Float32, false},
    {13, "ignoredText13", FieldKind::Text, true},
    {14, "baud", FieldKind::Float32, false},
    {15, "ignoredNumber15", FieldKind::Float32, false},
    {16, "rtsUsed", FieldKind::Text, false},
    {17, "errorCorrecting", FieldKind::Text, false},
    {18, "ignoredText18", FieldKind::Text, true},
    {19, "ignoredText19", FieldKind::Text, false},
    {20, "alias", FieldKind::Text, false},
    {21, "ripscrip", FieldKind::Text, false},
}};

// Gathers the bytes one read takes from one channel: a byte stepped back
// belongs to the next read.
class ByteTap final : public ChannelObserver {
  public:
    ByteTap(int channel, std::optional<int> budget, FailureNumber runFailure)
        : channel_(channel), budget_(budget), runFailure_(runFailure) {}

    void startField() {
        bytes_.clear();
        metEnd_ = false;
    }
    const std::string& bytes() const { return bytes_; }
    bool metEnd() const { return metEnd_; }

    void byteRead(int number, std::optional<unsigned char> byte) override {
        if (number != channel_)
            return;
        // Past the point where the run's read failed, the replay fails as the run did.
        if (budget_ && ++taken_ > *budget_)
            raiseFailure(runFailure_);
        if (byte) {
            bytes_ += static_cast<char>(*byte);
        } else {
            metEnd_ = true;
        }
    }
    void byteUnread(int number) override {
        if (number == channel_ && !bytes_.empty())
            bytes_.pop_back();
    }

  private:
    int channel_;
    std::optional<int> budget_;
    FailureNumber runFailure_;
    int taken_ = 0;
    std::string bytes_;
    bool metEnd_ = false;
};

void readField(FieldReader& reader, ReplayedField& field) {
    switch (field.definition->kind) {
        case FieldKind::Text:
            field.text = reader.readText();
            return;
        case FieldKind::Int16:
            field.int16 = reader.readInt16();
            return;
        case FieldKind::Float32:
            field.float32 = reader.readFloat32();
            return;
    }
}

}  // namespace

std::span<const FieldDefinition> configFields() {
    return configTable;
}
std::span<const FieldDefinition> callerFields() {
    return callerTable;
}

ReplayedRecord replayFields(ChannelTable& channels, int channel,
                            std::span<const FieldDefinition> definitions,
                            std::optional<int> byteBudget, FailureNumber runFailure) {
    ByteTap tap(channel, byteBudget, runFailure);
    channels.setObserver(&tap);
    ReplayedRecord record;
    std::optional<FieldReader> reader;
    for (const FieldDefinition& definition : definitions) {
        ReplayedField& field = record.fields.emplace_back();
        field.definition = &definition;
        tap.startField();
        try {
            if (definition.startsGroup || !reader)
                reader.emplace(channels, channel);
            readField(*reader, field);
        } catch (const Failure& failure) {
            field.failure = failure.number();
        }
        field.bytes = tap.bytes();
        field.metEnd = tap.metEnd();
        if (field.failure)
            break;
    }
    channels.setObserver(nullptr);
    return record;
}

}  // namespace greldock
