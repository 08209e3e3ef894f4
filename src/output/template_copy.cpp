#include "output/template_copy.h"

#include <string>
#include <string_view>

#include "failure/failure.h"
#include "textio/line_reader.h"

namespace greldock {

void checkUserNumber(std::string_view userNumber) {
    if (userNumber.find_first_of("\\/") != std::string_view::npos) {
        raiseFailure(FailureNumber::BadFileName);
    }
}

// One line in hand at a time: the copy streams, however long the template is.
void copyTemplate(ChannelTable& channels, int templateChannel, int displayChannel) {
    LineReader reader(channels);
    std::string spill;  // a line that does not lie whole in the template's buffer
    bool oddLineNext = false;
    while (!reader.endOfFile(templateChannel)) {
        // Most of a template is lines in CR LF with nothing to change: those
        // in the buffer go across as they stand, in one piece.
        if (!oddLineNext) {
            std::string_view lines = reader.takeLinesAsWritten(templateChannel, oddLineNext);
            if (!lines.empty()) {
                channels.writeText(displayChannel, lines);
                continue;
            }
        }
        // The line in hand; writing to the display file leaves the template's buffer alone.
        std::string_view line;
        if (oddLineNext) {
            reader.readLine(templateChannel, spill);
            line = spill;
            oddLineNext = false;
        } else {
            line = reader.readLineInPlace(templateChannel, spill);
        }
        channels.writeText(displayChannel, line);
        channels.endLine(displayChannel);
    }
}

}  // namespace greldock
