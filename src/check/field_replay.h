#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "records/record_fields.h"
#include "textio/channel_table.h"

namespace greldock {

struct ReplayedField {
    const FieldDefinition* definition = nullptr;
    std::string bytes;    // what the read consumed from the file, terminator included
    bool metEnd = false;  // the read met the end of the file
    std::optional<FailureNumber> failure;  // the read failed; no value
    std::string text;
    std::int16_t int16 = 0;
    float float32 = 0;
};

struct ReplayedRecord {
    std::vector<ReplayedField> fields;  // up to and including a field that failed
    bool complete() const { return !fields.empty() && !fields.back().failure; }
};

// Reads a record again from an Input channel with the same reader calls the
// run made, tapping the bytes each read consumed. When the run's own read
// failed after byteBudget bytes (a refused read that a replay would not meet),
// the replay fails there too with runFailure.
ReplayedRecord replayFields(ChannelTable& channels, int channel,
                            std::span<const FieldDefinition> definitions,
                            std::optional<int> byteBudget, FailureNumber runFailure);

}  // namespace greldock
