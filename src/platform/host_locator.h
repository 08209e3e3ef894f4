#pragma once

#include <string>
#include <string_view>

#include "platform/drive_table.h"
#include "platform/host_files.h"

namespace greldock {

// Where a resolved DOS full path lands on the host.
struct HostLocation {
    enum class Status {
        Found,            // hostPath names the existing entry, described by entry
        LastNameMissing,  // the directories exist; hostPath is where a new file would go
        Refused,          // the host refused a look-up: error, at stage
    };
    Status status = Status::Refused;
    std::string hostPath;
    HostEntry entry;
    int error = 0;
    bool errorInDirectory = false;  // the refusal concerns a directory of the path
};

// Follows a DOS full path ("C:\BBS\DISPLAY\1.BBS") name by name from its drive's
// host directory. Each DOS name matches the host entry equal to it ignoring
// ASCII case: one spelled exactly as the DOS name is preferred, then the first
// other match in byte order. A missing file gets its upper-case DOS name.
HostLocation locateHostPath(HostFiles& files, const DriveTable& drives, std::string_view dosPath);

}  // namespace greldock
