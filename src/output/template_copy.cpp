#include "output/template_copy.h"

#include "failure/failure.h"

namespace greldock {

void checkUserNumber(std::string_view userNumber) {
    if (userNumber.find_first_of("\\/") != std::string_view::npos) {
        raiseFailure(FailureNumber::BadFileName);
    }
}

// Placeholder until the line reader lands.
void copyTemplate(ChannelTable&, int, int) {}

}  // namespace greldock
