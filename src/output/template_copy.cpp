#include "output/template_copy.h"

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
    LineReader(channels).copyLines(templateChannel, displayChannel);
}

}  // namespace greldock
