/*
 * Reads the configuration record through a table of three fields. Only the first starts a group,
 * so one reader serves all three.
 */
#include "records/run_config.h"

namespace greldock {

namespace {

constexpr std::array<RecordField<RunConfig>, 3> fields{{
    {{1, "bbsPath", FieldType::Text, true}, &RunConfig::bbsPath},
    {{2, "unvalidatedLevel", FieldType::Int16, false}, &RunConfig::unvalidatedLevel},
    {{3, "templateName", FieldType::Text, false}, &RunConfig::templateName},
}};

// Kept as a constant of its own because configFields hands out a view of it.
constexpr std::array<FieldDefinition, 3> definitions = definitionsOf(fields);

}  // namespace

std::span<const FieldDefinition> configFields() {
    return definitions;
}

RunConfig readRunConfig(ChannelTable& channels, int channel, RecordObserver& observer) {
    return readRecord(channels, channel, fields, observer);
}

}  // namespace greldock
