#include "output/notice.h"

#include <string_view>

#include "textio/number_output.h"

namespace greldock {

namespace {

// The markers are text for the host's display-file interpreter, not ours.
constexpr std::string_view ruleLine = "@X0B========================================";
constexpr std::string_view pauseLine = "@PAUSE@";

void textLine(ChannelTable& channels, int channel, std::string_view label,
              std::string_view value = {}) {
    channels.writeText(channel, label);
    channels.writeText(channel, value);
    channels.endLine(channel);
}

void emptyLines(ChannelTable& channels, int channel, int count) {
    for (int i = 0; i < count; ++i) channels.endLine(channel);
}

}  // namespace

void writeNotice(ChannelTable& channels, int channel, const CallerInfo& caller) {
    textLine(channels, channel, ruleLine);
    emptyLines(channels, channel, 1);
    textLine(channels, channel, "@X0BThis user was not validated...");
    emptyLines(channels, channel, 2);
    textLine(channels, channel, "@X0BUser #: ", caller.userNumber);
    textLine(channels, channel, "@X0BUser name: ", caller.userName);
    textLine(channels, channel, "@X0BAlias: ", caller.alias);
    textLine(channels, channel, "@X0BBirthdate: ", caller.birthdate);
    channels.writeText(channel, "@X0BSecurity Level: ");
    writeInt16(channels, channel, caller.securityLevel);
    channels.endLine(channel);
    emptyLines(channels, channel, 1);
    channels.writeText(channel, "@X0BCity & State: ");
    channels.writeText(channel, caller.city);
    textLine(channels, channel, ", ", caller.state);
    textLine(channels, channel, "@X0BPhone: ", caller.phone);
    emptyLines(channels, channel, 1);
    textLine(channels, channel, "@X0BANSI? ", caller.ansi);
    textLine(channels, channel, "@X0BRipscrip? ", caller.ripscrip);
    textLine(channels, channel, "@X0BError correcting connection? ", caller.errorCorrecting);
    textLine(channels, channel, "@X0BRTS used? ", caller.rtsUsed);
    channels.writeText(channel, "@X0BNode: ");
    writeFloat32(channels, channel, caller.node);
    channels.endLine(channel);
    channels.writeText(channel, "@X0BBaud: ");
    writeFloat32(channels, channel, caller.baud);
    channels.endLine(channel);
    emptyLines(channels, channel, 1);
    textLine(channels, channel, pauseLine);
}

}  // namespace greldock
