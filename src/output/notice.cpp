/*
 * Writes the notice block straight to the channel, piece by piece and in a fixed order, with blank
 * lines between its groups. Text fields go out in one call with their label, while numbers are
 * formatted onto the channel by their own writers, so those lines are opened, filled and ended in
 * separate steps.
 */
#include "output/notice.h"

#include <initializer_list>
#include <string_view>

#include "textio/number_output.h"

namespace greldock {

namespace {

// The markers are text for the host's display-file interpreter, not ours.
constexpr std::string_view ruleLine = "@X0B========================================";
// The last line of the block, alone on its line.
constexpr std::string_view pauseLine = "@PAUSE@";

// One line of the block: its pieces side by side, then CR LF.
void writeLine(ChannelTable& channels, int channel,
               std::initializer_list<std::string_view> pieces = {}) {
    // With no pieces the loop does nothing and only the line end is written, which gives a blank
    // line or ends one already begun.
    for (std::string_view piece : pieces) channels.writeText(channel, piece);
    channels.endLine(channel);
}

}  // namespace

void writeNotice(ChannelTable& channels, int channel, const CallerInfo& caller) {
    writeLine(channels, channel, {ruleLine});
    writeLine(channels, channel);
    writeLine(channels, channel, {"@X0BThis user was not validated..."});
    writeLine(channels, channel);
    writeLine(channels, channel);
    writeLine(channels, channel, {"@X0BUser #: ", caller.userNumber});
    writeLine(channels, channel, {"@X0BUser name: ", caller.userName});
    writeLine(channels, channel, {"@X0BAlias: ", caller.alias});
    writeLine(channels, channel, {"@X0BBirthdate: ", caller.birthdate});
    // Left without a line end, so that the number lands right after the label.
    channels.writeText(channel, "@X0BSecurity Level: ");
    writeInt16(channels, channel, caller.securityLevel);
    // Ends the security level's line; the call after it makes the blank line.
    writeLine(channels, channel);
    writeLine(channels, channel);
    // The comma is always written, even when city and state are empty.
    writeLine(channels, channel, {"@X0BCity & State: ", caller.city, ", ", caller.state});
    writeLine(channels, channel, {"@X0BPhone: ", caller.phone});
    writeLine(channels, channel);
    writeLine(channels, channel, {"@X0BANSI? ", caller.ansi});
    writeLine(channels, channel, {"@X0BRipscrip? ", caller.ripscrip});
    writeLine(channels, channel, {"@X0BError correcting connection? ", caller.errorCorrecting});
    writeLine(channels, channel, {"@X0BRTS used? ", caller.rtsUsed});
    channels.writeText(channel, "@X0BNode: ");
    writeFloat32(channels, channel, caller.node);
    writeLine(channels, channel);
    channels.writeText(channel, "@X0BBaud: ");
    writeFloat32(channels, channel, caller.baud);
    writeLine(channels, channel);
    writeLine(channels, channel);
    writeLine(channels, channel, {pauseLine});
}

}  // namespace greldock
