#pragma once

#include <string>
#include <vector>

#include "check/overlay_files.h"
#include "platform/drive_table.h"

namespace greldock {

struct CheckResult;

// Plain-language explanations of the known set-up mistakes that explain how
// the run went; none for a tree that is set up right. The files are those the
// run saw, for the look-ups an explanation needs.
std::vector<std::string> findHints(const CheckResult& result, OverlayFiles& files,
                                   const DriveTable& drives);

}  // namespace greldock
