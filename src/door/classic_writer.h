#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/classic_values.h"
#include "failure/failure.h"

namespace greldock {

// The classic TRIBBS.SYS as written: its bytes, the values greldock's reader
// gives back from them, and a warning for every value that could not be
// carried exactly and was written as the nearest value that can.
struct WrittenClassicForm {
    std::string bytes;
    ClassicValues intended;
    std::vector<FieldWarning> warnings;
};

// Writes the 20 lines of the classic form, each ending in CR LF, line 9 as
// city, comma, state. A text value is quoted when greldock's reader would
// otherwise cut or trim it (a comma, blanks at either end, a leading tab or
// double quote). What no bytes can carry is replaced by the nearest value:
//   - CR and LF become a blank: the form is one value a line;
//   - NUL and byte 26 are dropped: the reader drops the one, stops at the other;
//   - in a value that needs quotes, a double quote becomes an apostrophe: a
//     quoted field ends at the next double quote;
//   - a value longer than a text value can hold is cut to that length;
//   - a float that is not finite becomes 0 (NaN) or the largest float.
// In the caller's own text (isCallerText) each byte that can begin a BBS
// display code becomes another printable byte (bbsCodeBytes): @ becomes *,
// | becomes !, each with a warning.
// Field 3, the caller's password in the BBS's own files, is always written
// empty, whatever the values hold, so no password is ever copied.
WrittenClassicForm writeClassicForm(const ClassicValues& values);

// What the round-trip check found: nothing when greldock's own reader gives
// back exactly the intended values from the bytes and nothing more is left.
struct RoundTripProblem {
    std::optional<FailureNumber> failure;  // the read failed
    std::vector<int> differingPositions;   // fields read back different
    bool bytesLeftOver = false;            // bytes behind the 21st field
};

std::optional<RoundTripProblem> checkRoundTrip(const std::string& bytes,
                                               const ClassicValues& intended);

}  // namespace greldock
