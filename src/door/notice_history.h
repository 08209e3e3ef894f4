#pragma once

#include <string>

#include "failure/problem.h"
#include "platform/drive_table.h"
#include "platform/host_files.h"

namespace greldock {

// Appends the notice a run just wrote under bbsPath, after the header line, to
// the history open on the descriptor; a notice file that is missing or empty
// (no caller to report) appends nothing. Called under the node lock, so the
// notice read back is this run's. Gives the problem as a message line, if any.
Problem appendNoticeToHistory(HostFiles& files, const DriveTable& drives,
                              const std::string& bbsPath, int history, const std::string& header);

}  // namespace greldock
