#pragma once

#include <string>

#include "check/dry_run.h"

namespace greldock {

// The report of a dry run as plain text, in the order of the run. With
// showFiles, the bytes of every file the run would write follow.
std::string formatReport(const CheckResult& result, bool showFiles);

// A field's value as the report shows it, numbers written as the notice
// writes them: "value -1.5", "value \"SPRINGFIELD\"", or the failure of its read.
std::string fieldValueText(const ReplayedField& field);

// What kind of entry a host file is, as the report names it: "a FIFO (named pipe)".
std::string kindText(HostFileKind kind);

// A failure as the report names it: its number and its message in quotes.
std::string failureText(FailureNumber number);

}  // namespace greldock
