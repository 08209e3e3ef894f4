#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "records/record_fields.h"
#include "textio/channel_table.h"

namespace greldock {

// The first 21 fields of the drop file, in file order.
struct CallerInfo {
    std::string userNumber;
    std::string userName;
    std::string ignoredText3;
    std::int16_t securityLevel = 0;
    std::string ignoredText5;
    std::string ansi;
    float ignoredNumber7 = 0;
    std::string phone;
    std::string city;
    std::string state;
    std::string birthdate;
    float node = 0;
    std::string ignoredText13;
    float baud = 0;
    float ignoredNumber15 = 0;
    std::string rtsUsed;
    std::string errorCorrecting;
    std::string ignoredText18;
    std::string ignoredText19;
    std::string alias;
    std::string ripscrip;
};

// The 21 fields in file order, each with its member, in their four groups.
const std::array<RecordField<CallerInfo>, 21>& callerInfoFields();
std::span<const FieldDefinition> callerFields();

// Reads the 21 fields from an open Input channel; the channel stays open.
CallerInfo readCallerInfo(ChannelTable& channels, int channel,
                          RecordObserver& observer = unobservedRecord());

}  // namespace greldock
