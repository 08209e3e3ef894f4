#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "records/record_fields.h"
#include "textio/channel_table.h"

namespace greldock {

// Where the bulletin-board system's files lie, which security level marks a
// caller not yet validated, and which message template such a caller gets.
struct RunConfig {
    std::string bbsPath;
    std::int16_t unvalidatedLevel = 0;
    std::string templateName;
};

// The three fields in file order, read in one group.
std::span<const FieldDefinition> configFields();

// Reads the three fields from an open Input channel in one group; the channel
// stays open behind the third field.
RunConfig readRunConfig(ChannelTable& channels, int channel,
                        RecordObserver& observer = unobservedRecord());

}  // namespace greldock
