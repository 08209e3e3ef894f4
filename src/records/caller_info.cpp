#include "records/caller_info.h"

#include "textio/field_reader.h"

namespace greldock {

namespace {

// Each group is read with a reader of its own and begins exactly where the
// group before it stopped.

void readIdentity(ChannelTable& channels, int channel, CallerInfo& caller) {
    FieldReader reader(channels, channel);
    caller.userNumber = reader.readText();
    caller.userName = reader.readText();
    caller.ignoredText3 = reader.readText();
    caller.securityLevel = reader.readInt16();
    caller.ignoredText5 = reader.readText();
}

void readContact(ChannelTable& channels, int channel, CallerInfo& caller) {
    FieldReader reader(channels, channel);
    caller.ansi = reader.readText();
    caller.ignoredNumber7 = reader.readFloat32();
    caller.phone = reader.readText();
    caller.city = reader.readText();
    caller.state = reader.readText();
    caller.birthdate = reader.readText();
    caller.node = reader.readFloat32();
}

void readConnection(ChannelTable& channels, int channel, CallerInfo& caller) {
    FieldReader reader(channels, channel);
    caller.ignoredText13 = reader.readText();
    caller.baud = reader.readFloat32();
    caller.ignoredNumber15 = reader.readFloat32();
    caller.rtsUsed = reader.readText();
    caller.errorCorrecting = reader.readText();
}

void readExtras(ChannelTable& channels, int channel, CallerInfo& caller) {
    FieldReader reader(channels, channel);
    caller.ignoredText18 = reader.readText();
    caller.ignoredText19 = reader.readText();
    caller.alias = reader.readText();
    caller.ripscrip = reader.readText();
}

}  // namespace

CallerInfo readCallerInfo(ChannelTable& channels, int channel) {
    CallerInfo caller;
    readIdentity(channels, channel, caller);
    readContact(channels, channel, caller);
    readConnection(channels, channel, caller);
    readExtras(channels, channel, caller);
    return caller;
}

}  // namespace greldock
