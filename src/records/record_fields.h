#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "failure/failure.h"
#include "textio/channel_table.h"
#include "textio/field_reader.h"

namespace greldock {

// The type a record's field is read as.
enum class FieldType { Text, Int16, Float32 };

std::string_view fieldTypeName(FieldType type);

// One field of a record as the readers take it: its position in the file, its
// name, its type, and whether a new reader is set up for it (the start of a
// group: each group of a record is read with a reader of its own).
struct FieldDefinition {
    int position;
    std::string_view name;
    FieldType type;
    bool startsGroup;
};

using FieldValue = std::variant<std::string, std::int16_t, float>;

// Reads one field of the given type.
FieldValue readFieldValue(FieldReader& reader, FieldType type);

// A record's field list: each definition with the member of the record that
// holds its value. The one list a record's reader, the dry run's report and
// the drop-file converter all follow.
template <class Record>
struct RecordField {
    using Member = std::variant<std::string Record::*, std::int16_t Record::*, float Record::*>;
    FieldDefinition definition;
    Member member;

    FieldValue valueIn(const Record& record) const {
        return std::visit([&](auto pointer) { return FieldValue(record.*pointer); }, member);
    }
    void store(Record& record, const FieldValue& value) const {
        std::visit(
            [&](auto pointer) {
                using Value = std::remove_reference_t<decltype(record.*pointer)>;
                record.*pointer = std::get<Value>(value);
            },
            member);
    }
};

template <class Record, std::size_t Count>
constexpr std::array<FieldDefinition, Count> definitionsOf(
    const std::array<RecordField<Record>, Count>& fields) {
    std::array<FieldDefinition, Count> definitions{};
    for (std::size_t i = 0; i < Count; ++i) definitions[i] = fields[i].definition;
    return definitions;
}

// The index in a field list of the field a member holds.
template <class Record, std::size_t Count, class Value>
std::size_t indexOfMember(const std::array<RecordField<Record>, Count>& fields,
                          Value Record::*member) {
    for (std::size_t i = 0; i < Count; ++i) {
        const auto* pointer = std::get_if<Value Record::*>(&fields[i].member);
        if (pointer != nullptr && *pointer == member)
            return i;
    }
    return Count;
}

// One field as a record's reader took it from its channel: the file offsets
// of its first byte and of the byte behind the last one the read consumed,
// terminator included, and its value or the failure of its read.
struct FieldRead {
    int channel = 0;
    const FieldDefinition* definition = nullptr;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool metEnd = false;  // the read met the end of the file
    std::optional<FieldValue> value;
    std::optional<FailureNumber> failure;
};

// Sees each field a record's reader reads, once, as the read ends.
class RecordObserver {
  public:
    virtual ~RecordObserver() = default;
    virtual void fieldRead(const FieldRead& /*field*/) {}
};

// The observer of a read that nobody watches.
RecordObserver& unobservedRecord();

// Where a field's read begins, and where it ended when it is done.
FieldRead beginFieldRead(const ChannelTable& channels, int channel,
                         const FieldDefinition& definition);
void endFieldRead(const ChannelTable& channels, FieldRead& read);

// Reads a record field by field from an open Input channel; the channel stays
// open behind the last field. Each field read, the one that failed included,
// is shown to the observer.
template <class Record, std::size_t Count>
Record readRecord(ChannelTable& channels, int channel,
                  const std::array<RecordField<Record>, Count>& fields,
                  RecordObserver& observer = unobservedRecord()) {
    Record record;
    std::optional<FieldReader> reader;
    for (const RecordField<Record>& field : fields) {
        FieldRead read = beginFieldRead(channels, channel, field.definition);
        try {
            if (field.definition.startsGroup || !reader)
                reader.emplace(channels, channel);
            read.value = readFieldValue(*reader, field.definition.type);
        } catch (const Failure& failure) {
            read.failure = failure.number();
            endFieldRead(channels, read);
            observer.fieldRead(read);
            throw;
        }
        field.store(record, *read.value);
        endFieldRead(channels, read);
        observer.fieldRead(read);
    }
    return record;
}

}  // namespace greldock
