/*
 * Builds the message for a failure no trap took, on a line of its own.
 */
#include "failure/trap.h"

#include <cstdio>

namespace greldock {

std::string untrappedFailureReport(FailureNumber number, std::uint16_t segment,
                                   std::uint16_t offset) {
    // Room for nine characters and the null: 0x12 and 0xAB give "0012:00AB".
    char location[10];
    std::snprintf(location, sizeof location, "%04X:%04X", segment, offset);
    std::string report = "\r\n";
    report += failureMessage(number);
    report += " in line No line number in module GRELDOCK at address ";
    report += location;
    report += "\r\n";
    return report;
}

}  // namespace greldock
