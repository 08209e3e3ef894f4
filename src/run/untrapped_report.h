#pragma once

#include <string>

#include "failure/failure.h"
#include "run/run_plan.h"

namespace greldock {

// The report of a failure that no trap takes, byte for byte. Its location,
// XXXX:XXXX in hexadecimal, is the step under way and the failure's number.
std::string untrappedFailureReport(FailureNumber number, Step step);

}  // namespace greldock
