/*
 * Holds the one table that ties each caller field to its type, its group and its member, and reads
 * a record by walking it. The order of the rows is the order of reading; the position numbers do
 * not steer it. New readers start at fields 1, 6, 13 and 18, so the groups have 5, 7, 5 and 4
 * fields.
 */
#include "records/caller_info.h"

namespace greldock {

namespace {

// Each group is read with a reader of its own and begins exactly where the
// group before it stopped.
constexpr std::array<RecordField<CallerInfo>, 21> fields{{
    {{1, "userNumber", FieldType::Text, true}, &CallerInfo::userNumber},
    {{2, "userName", FieldType::Text, false}, &CallerInfo::userName},
    {{3, "ignoredText3", FieldType::Text, false}, &CallerInfo::ignoredText3},
    {{4, "securityLevel", FieldType::Int16, false}, &CallerInfo::securityLevel},
    {{5, "ignoredText5", FieldType::Text, false}, &CallerInfo::ignoredText5},
    {{6, "ansi", FieldType::Text, true}, &CallerInfo::ansi},
    {{7, "ignoredNumber7", FieldType::Float32, false}, &CallerInfo::ignoredNumber7},
    {{8, "phone", FieldType::Text, false}, &CallerInfo::phone},
    {{9, "city", FieldType::Text, false}, &CallerInfo::city},
    {{10, "state", FieldType::Text, false}, &CallerInfo::state},
    {{11, "birthdate", FieldType::Text, false}, &CallerInfo::birthdate},
    {{12, "node", FieldType::Float32, false}, &CallerInfo::node},
    {{13, "ignoredText13", FieldType::Text, true}, &CallerInfo::ignoredText13},
    {{14, "baud", FieldType::Float32, false}, &CallerInfo::baud},
    {{15, "ignoredNumber15", FieldType::Float32, false}, &CallerInfo::ignoredNumber15},
    {{16, "rtsUsed", FieldType::Text, false}, &CallerInfo::rtsUsed},
    {{17, "errorCorrecting", FieldType::Text, false}, &CallerInfo::errorCorrecting},
    {{18, "ignoredText18", FieldType::Text, true}, &CallerInfo::ignoredText18},
    {{19, "ignoredText19", FieldType::Text, false}, &CallerInfo::ignoredText19},
    {{20, "alias", FieldType::Text, false}, &CallerInfo::alias},
    {{21, "ripscrip", FieldType::Text, false}, &CallerInfo::ripscrip},
}};

// Copied from the table at compile time, so the two lists cannot drift apart.
constexpr std::array<FieldDefinition, 21> definitions = definitionsOf(fields);

}  // namespace

const std::array<RecordField<CallerInfo>, 21>& callerInfoFields() {
    return fields;
}

// The span refers to a constant that lasts as long as the program, so callers may keep it.
std::span<const FieldDefinition> callerFields() {
    return definitions;
}

// A failed read is thrown on after the observer has seen it, so the caller gets no half-filled
// record.
CallerInfo readCallerInfo(ChannelTable& channels, int channel, RecordObserver& observer) {
    return readRecord(channels, channel, fields, observer);
}

}  // namespace greldock
