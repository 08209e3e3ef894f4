/*
 * Sums the lengths first, so an overlong result fails before any allocation; a total of exactly
 * maxTextLength passes, and one reservation serves it.
 */
#include "textio/text.h"

#include "failure/failure.h"

namespace greldock {

std::string joinText(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (std::string_view piece : pieces) length += piece.size();
    if (length > maxTextLength)
        raiseFailure(FailureNumber::IllegalFunctionCall);
    std::string joined;
    joined.reserve(length);
    for (std::string_view piece : pieces) joined += piece;
    return joined;
}

}  // namespace greldock
