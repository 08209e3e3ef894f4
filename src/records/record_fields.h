#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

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
// holds its value. The one list a record's reader, its replay in the dry run
// and the drop-file converter all follow.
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

// Reads a record field by field from an open Input channel; the channel stays
// open behind the last field.
template <class Record, std::size_t Count>
Record readRecord(ChannelTable& channels, int channel,
                  const std::array<RecordField<Record>, Count>& fields) {
    Record record;
    std::optional<FieldReader> reader;
    for (const RecordField<Record>& field : fields) {
        if (field.definition.startsGroup || !reader)
            reader.emplace(channels, channel);
        field.store(record, readFieldValue(*reader, field.definition.type));
    }
    return record;
}

}  // namespace greldock
