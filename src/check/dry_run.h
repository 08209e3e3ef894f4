#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/check_status.h"
#include "check/door_preview.h"
#include "check/overlay_files.h"
#include "check/run_record.h"
#include "platform/drive_table.h"
#include "textio/text.h"

namespace greldock {

// A field as the run read it, with the bytes it was read from.
// The most bytes of one field the report keeps and shows: a text value and a
// line end, so every field a run accepts is shown whole.
inline constexpr std::size_t replayedFieldBytes = maxTextLength + 2;

struct ReplayedField {
    const FieldDefinition* definition = nullptr;
    // What the read consumed from the file, terminator included, up to
    // replayedFieldBytes of it; size counts all of it.
    std::string bytes;
    std::uint64_t size = 0;
    bool endsAtLineEnd = false;            // its last byte is a CR or an LF
    bool metEnd = false;                   // the read met the end of the file
    std::optional<FailureNumber> failure;  // the read failed; no value
    std::string text;
    std::int16_t int16 = 0;
    float float32 = 0;
};

struct ReplayedRecord {
    std::vector<ReplayedField> fields;  // up to and including a field that failed
    bool complete() const { return !fields.empty() && !fields.back().failure; }
};

// A drive as the run sees it.
struct DriveLine {
    char letter = 'C';
    std::string hostRoot;
    bool mapped = false;  // set by a GRELDOCK_DRIVE_ variable, not the default C: = /
    bool hostDirectoryExists = false;
    bool hostEntryExists = false;  // an entry of any kind is there
};

// A file the run would write, as it would stand at the end of the run.
struct PredictedFile {
    std::string hostPath;
    std::string dosPath;  // empty when no open of the run names it
    std::string content;
    bool existsOnHost = false;
    HostFileKind hostKind = HostFileKind::Regular;
    long long hostSize = 0;  // from stat; a file the run only writes is never read
    bool ceilingMet = false;
};

struct CheckResult {
    // With --dropfile: what greldock-door would do before the run. When it
    // would not run at all, nothing else but the drives is filled in.
    std::optional<DoorPreview> door;
    std::vector<DriveLine> drives;
    std::vector<IgnoredDriveVariable> ignoredDrives;
    bool workingDirectoryKnown = true;
    std::string workingDirectory;
    std::string currentDirectory;  // drive, ':' and the DOS directory, "C:\BBS"
    RunRecord record;
    std::optional<ReplayedRecord> configFields;
    std::optional<ReplayedRecord> callerFields;
    std::string screen;
    std::vector<PredictedFile> files;
    std::vector<std::string> hints;
    // Where the check stopped the run short, and the number of run events
    // before it: only those events predict the real run.
    std::optional<OverlayStop> stop;
    std::size_t eventsBeforeStop = 0;
    // Questions the check could not get answered: its prediction may be wrong there.
    std::vector<UnansweredQuestion> unanswered;
    std::vector<RoomNote> roomNotes;
    // Files the run writes that another process holds locked now.
    std::vector<LockNote> lockNotes;
    // What each host file the run found is, by host path, for the links and for
    // every kind of entry beside a regular file.
    std::map<std::string, HostFileFacts> oddFiles;
};

// Runs greldock's main sequence on an overlay of the host files, so that the
// host is only looked at, and gathers what the run did and why.
class DryRun {
  public:
    DryRun(HostFiles& host, HostEnvironment& environment, HostQuestions& questions)
        : overlay_(host, environment, questions) {}

    OverlayFiles& overlay() { return overlay_; }
    CheckResult run() { return run(overlay_); }
    // What greldock-door would do with a drop file: greldock-door's own run on
    // the overlay, its steps before the notice run, then the notice run on the
    // converted TRIBBS.SYS, unless it would stop there.
    CheckResult runAsDoor(const DoorOptions& options);
    // Runs on a seam that sits on overlay(), for instance one that fails a call.
    CheckResult run(HostFiles& runFiles);

  private:
    void describeDrives(const DriveTable& drives, CheckResult& result);
    // What the run did, once it has ended, from its record and the overlay.
    void explainRun(const DriveTable& drives, CheckResult& result);
    // Each field the run read, with its bytes cut from what the overlay kept of its file.
    std::optional<ReplayedRecord> fieldsOf(const RunRecord& record, int channel,
                                           std::span<const FieldDefinition> definitions) const;
    void predictFiles(CheckResult& result);
    void describeFoundFiles(CheckResult& result);
    void noteRoomForWrittenFiles(CheckResult& result);

    OverlayFiles overlay_;
};

// The status greldock-check ends with for a dry run's result.
int exitStatusOf(const CheckResult& result);

}  // namespace greldock
