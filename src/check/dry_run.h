#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/field_replay.h"
#include "check/run_record.h"
#include "platform/drive_table.h"
#include "platform/overlay_files.h"

namespace greldock {

// A drive as the run sees it.
struct DriveLine {
    char letter = 'C';
    std::string hostRoot;
    bool mapped = false;  // set by a GRELDOCK_DRIVE_ variable, not the default C: = /
    bool hostDirectoryExists = false;
};

// A GRELDOCK_DRIVE_ variable that names no drive, because its value is not absolute.
struct IgnoredDrive {
    char letter = 'C';
    std::string value;
};

// A file the run would write, as it would stand at the end of the run.
struct PredictedFile {
    std::string hostPath;
    std::string dosPath;  // empty when no open of the run names it
    std::string content;
    bool existsOnHost = false;
    std::optional<std::string> onDisk;  // what the host file holds now, if it can be read
};

struct CheckResult {
    std::vector<DriveLine> drives;
    std::vector<IgnoredDrive> ignoredDrives;
    std::string workingDirectory;
    std::string currentDirectory;  // drive, ':' and the DOS directory, "C:\BBS"
    RunRecord record;
    std::optional<ReplayedRecord> configFields;
    std::optional<ReplayedRecord> callerFields;
    std::string screen;
    std::vector<PredictedFile> files;
    std::vector<std::string> hints;
};

// Runs greldock's main sequence on an overlay of the host files, so that the
// host is only looked at, and gathers what the run did and why.
class DryRun {
  public:
    explicit DryRun(HostFiles& host) : overlay_(host) {}

    OverlayFiles& overlay() { return overlay_; }
    CheckResult run() { return run(overlay_); }
    // Runs on a seam that sits on overlay(), for instance one that fails a call.
    CheckResult run(HostFiles& runFiles);

  private:
    void describeDrives(const DriveTable& drives, CheckResult& result);
    void replayRecords(const DriveTable& drives, CheckResult& result);
    void predictFiles(CheckResult& result);

    OverlayFiles overlay_;
};

// The status greldock-check ends with: 0 for a normal end or the no-user exit,
// 1 for a trap exit, 3 for an untrapped failure.
int checkExitStatus(const CheckResult& result);

}  // namespace greldock
