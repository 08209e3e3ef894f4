#pragma once

#include <string>

#include "check/dry_run.h"

namespace greldock {

// The report of a dry run as plain text, in the order of the run. With
// showFiles, the bytes of every file the run would write follow.
std::string formatReport(const CheckResult& result, bool showFiles);

}  // namespace greldock
