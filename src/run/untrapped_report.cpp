/*
 * Builds the text of an untrapped failure from its message, step and number.
 */
#include "run/untrapped_report.h"

#include <cstdio>

namespace greldock {

std::string untrappedFailureReport(FailureNumber number, Step step) {
    // Nine characters and the closing NUL: step 3 with failure number 10 gives 0003:000A.
    char location[10];
    std::snprintf(location, sizeof location, "%04X:%04X", stepNumber(step),
                  static_cast<unsigned>(number));
    std::string report = "\r\n";
    report += failureMessage(number);
    report += " in line No line number in module GRELDOCK at address ";
    report += location;
    report += "\r\n";
    return report;
}

}  // namespace greldock
