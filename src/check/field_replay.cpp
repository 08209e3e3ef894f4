/*
 * Replays field reads with an observer hooked into the channel table. replayFields installs the
 * tap, resets it before each field and copies its bytes and end mark out afterwards. The loop ends
 * at the first failure, and the tap is then unhooked because it lives on that function's stack.
 */
#include "check/field_replay.h"

#include "textio/field_reader.h"

namespace greldock {

namespace {

// Gathers the bytes one read takes from one channel: a byte stepped back
// belongs to the next read.
class ByteTap final : public ChannelObserver {
  public:
    ByteTap(int channel, std::optional<int> budget, FailureNumber runFailure)
        : channel_(channel), budget_(budget), runFailure_(runFailure) {}

    // The budget count is left alone, since it runs over the whole record and not over one field.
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
    FieldValue value = readFieldValue(reader, field.definition->type);
    if (const auto* text = std::get_if<std::string>(&value))
        field.text = *text;
    if (const auto* int16 = std::get_if<std::int16_t>(&value))
        field.int16 = *int16;
    if (const auto* float32 = std::get_if<float>(&value))
        field.float32 = *float32;
}

}  // namespace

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
            // The first field gets a reader even when its definition starts no group. Later fields
            // of a group share it.
            if (definition.startsGroup || !reader)
                reader.emplace(channels, channel);
            readField(*reader, field);
        } catch (const Failure& failure) {
            field.failure = failure.number();
        }
        // Copied after the catch, so a field that failed still shows what it had consumed.
        field.bytes = tap.bytes();
        field.metEnd = tap.metEnd();
        if (field.failure)
            break;
    }
    channels.setObserver(nullptr);
    return record;
}

}  // namespace greldock
