/*
 * Drives the notice run, or the door's run around it, against the in-memory overlay and condenses
 * what was recorded into a CheckResult. Both entry points build the drive table from the overlay,
 * register a stop callback, run, drop the callback and only then explain the run. The explaining
 * steps read the record and the overlay and build on one another, so their order matters:
 * predicted and odd files come before the hints, and the unanswered questions are collected last
 * because earlier steps can add to them. exitStatusOf reduces the finished result to one number.
 */
#include "check/dry_run.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/hints.h"
#include "check/recording_process.h"
#include "console/console.h"
#include "door/door_run.h"
#include "platform/host_clock.h"
#include "platform/host_path.h"
#include "run/notice_run.h"

namespace greldock {

CheckResult DryRun::run(HostFiles& runFiles) {
    CheckResult result;
    DriveTable drives = DriveTable::fromHost(overlay_, overlay_);
    describeDrives(drives, result);
    // At the moment the overlay stops the run, this keeps how many events were recorded so far.
    // Events that follow are still recorded, and this count tells the two apart.
    overlay_.onStop([&] { result.eventsBeforeStop = result.record.events().size(); });

    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun noticeRun(runFiles, overlay_, process, *console);
    noticeRun.setObserver(&result.record);
    noticeRun.run();
    result.screen = process.output;

    // The callback holds a reference to this call's result, so it is taken off before the result
    // goes back to the caller and the reference could dangle.
    overlay_.onStop({});
    explainRun(drives, result);
    return result;
}

void DryRun::explainRun(const DriveTable& drives, CheckResult& result) {
    result.stop = overlay_.stop();
    result.configFields = fieldsOf(result.record, configChannel, configFields());
    result.callerFields = fieldsOf(result.record, dropFileChannel, callerFields());
    // Fills result.files, which noteRoomForWrittenFiles walks further down.
    predictFiles(result);
    // Fills oddFiles, from which the hints tell a link that leads nowhere from a directory that
    // refuses a new file. Run after findHints, it would leave those hints with an empty map.
    describeFoundFiles(result);
    noteRoomForWrittenFiles(result);
    result.hints = findHints(result, overlay_, drives);
    result.lockNotes = overlay_.lockNotes();
    // Taken last: describing files, asking for room and finding hints can each note a further
    // unanswered question, and exitStatusOf looks at this list first.
    result.unanswered = overlay_.unanswered();
}

namespace {

// The check writes no screen log and no history, the only places the door
// writes the time of day.
class FixedClock final : public HostClock {
  public:
    std::string timeStamp() override { return "1980-01-01T00:00:00+00:00"; }
};

// Fills the preview from greldock-door's steps as its run takes them, and
// hands the notice run to the dry run's record.
class DoorPreviewRecorder final : public DoorObserver {
  public:
    DoorPreviewRecorder(OverlayFiles& overlay, DoorPreview& preview, RunObserver& run,
                        std::function<void()> runStarts)
        : overlay_(overlay), preview_(preview), run_(run), runStarts_(std::move(runStarts)) {}

    void prepared(const ClassicPreparation& preparation) override {
        preview_.preparation = preparation;
    }
    // Asked before the replacement, which the overlay then holds in memory.
    void replacing(const ClassicPreparation& preparation) override {
        HostEntry entry;
        // Any kind of entry at the target counts as existing. A failed look leaves the flag false.
        preview_.targetExists = overlay_.inspect(preparation.targetHostPath, entry).ok();
    }
    void replaced(const Problem& failure) override { preview_.installProblem = failure; }
    RunObserver* runStarts() override {
        // Tells runAsDoor that the drives have been described by the callback below, so that it
        // does not describe them again.
        started_ = true;
        runStarts_();
        return &run_;
    }
    bool started() const { return started_; }

  private:
    OverlayFiles& overlay_;
    DoorPreview& preview_;
    RunObserver& run_;
    std::function<void()> runStarts_;
    bool started_ = false;
};

}  // namespace

CheckResult DryRun::runAsDoor(const DoorOptions& options) {
    CheckResult result;
    // The preview lives inside result.door and the recorder keeps a reference to it, so
    // result.door must not be emplaced or reset again while the door runs.
    DoorPreview& preview = result.door.emplace();
    preview.options = options;
    DriveTable drives = DriveTable::fromHost(overlay_, overlay_);
    // The drives are looked at as a plain dry run looks at them: as the run
    // starts, or once the door stopped short of it, to explain a drop file or
    // a bbsPath that is not found.
    DoorPreviewRecorder recorder(overlay_, preview, result.record,
                                 [&] { describeDrives(drives, result); });
    overlay_.onStop([&] { result.eventsBeforeStop = result.record.events().size(); });
    RecordingProcess process;
    FixedClock clock;
    // The report says why at each step the door would stop: its own lines add nothing.
    DoorHost host{overlay_, overlay_, overlay_, process, clock, [](std::string_view) {}, &recorder};
    runDoor(host, options);
    overlay_.onStop({});
    // The first directory lock note supplies the holders. wouldRun tests this list, so it has to
    // be filled before the call below.
    if (!overlay_.directoryLockNotes().empty())
        preview.nodeLockHolders = overlay_.directoryLockNotes().front().processes;
    // describeDrives appends to result.drives, so a second call after the run has started would
    // list each drive twice.
    if (!recorder.started())
        describeDrives(drives, result);
    if (preview.wouldRun()) {
        // Here the screen comes from the overlay's standard error, while run() takes it from the
        // recording process's output.
        result.screen = overlay_.standardError();
        explainRun(drives, result);
    } else {
        // Without a notice run there is nothing to explain, but these two still count:
        // exitStatusOf tests both before it comes to the door's refusal.
        result.unanswered = overlay_.unanswered();
        result.stop = overlay_.stop();
    }
    return result;
}

void DryRun::describeDrives(const DriveTable& drives, CheckResult& result) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!drives.exists(letter))
            continue;
        std::optional<std::string> value = overlay_.variable(DriveTable::variableName(letter));
        // C: is the default root unless its variable named an absolute directory.
        bool mapped = value.has_value() && isAbsoluteHostPath(*value);
        DriveLine line{letter, drives.hostRoot(letter), mapped, false, false};
        HostEntry entry;
        // An error that is an answer leaves both existence flags false. Any other error means the
        // host did not say, so it is also noted, and the exit status then shows it.
        HostResult looked = overlay_.inspect(line.hostRoot, entry);
        if (!looked.ok() && !OverlayFiles::isAnswer(looked.error))
            overlay_.noteUnanswered(HostCall::Inspect, line.hostRoot, looked.error);
        line.hostEntryExists = looked.ok();
        line.hostDirectoryExists = looked.ok() && entry.isDirectory;
        result.drives.push_back(line);
    }
    // A list that cannot be had is noted by the overlay.
    (void)DriveTable::ignoredVariables(overlay_, result.ignoredDrives);
    std::optional<std::string> working = overlay_.workingDirectory();
    result.workingDirectoryKnown = working.has_value();
    result.workingDirectory = working.value_or("");
    // Builds the DOS form piece by piece: drive C with the one name BBS gives "C:\BBS". At the
    // root the loop adds nothing, and the single backslash added afterwards gives "C:\".
    result.currentDirectory = std::string(1, drives.currentDrive()) + ":";
    for (const std::string& name : drives.currentDirectory())
        result.currentDirectory += "\\" + name;
    if (drives.currentDirectory().empty())
        result.currentDirectory += "\\";
}

std::optional<ReplayedRecord> DryRun::fieldsOf(const RunRecord& record, int channel,
                                               std::span<const FieldDefinition> definitions) const {
    std::vector<FieldRead> reads = record.fieldsRead(channel);
    const ChannelOpen* open = record.openOf(channel);
    // Nothing read, no recorded open, or an open without a host location all give no record at
    // all, so callers must test the optional before they use it.
    if (reads.empty() || open == nullptr || !open->location)
        return std::nullopt;
    std::string_view file = overlay_.bytesRead(open->location->hostPath);
    ReplayedRecord fields;
    // The record's reader reads the fields in the order of their definitions.
    for (std::size_t i = 0; i < reads.size() && i < definitions.size(); ++i) {
        const FieldRead& read = reads[i];
        ReplayedField& field = fields.fields.emplace_back();
        field.definition = &definitions[i];
        // The offsets count a whole file; what was kept of it fits in memory.
        auto start = static_cast<std::size_t>(std::min<std::uint64_t>(read.start, file.size()));
        auto end = static_cast<std::size_t>(std::min<std::uint64_t>(read.end, file.size()));
        field.size = read.end - read.start;
        field.bytes = std::string(file.substr(start, std::min(end - start, replayedFieldBytes)));
        // The first test guards file[end - 1] against an empty read. The last one makes sure that
        // the byte looked at is the read's own last byte and not merely the last one kept.
        field.endsAtLineEnd =
            end > start && (file[end - 1] == '\r' || file[end - 1] == '\n') && end == read.end;
        field.metEnd = read.metEnd;
        field.failure = read.failure;
        // A failed read has no value: the field stays in the list with its bytes and failure, and
        // text and numbers keep their defaults.
        if (!read.value)
            continue;
        if (const auto* text = std::get_if<std::string>(&*read.value))
            field.text = *text;
        if (const auto* int16 = std::get_if<std::int16_t>(&*read.value))
            field.int16 = *int16;
        if (const auto* float32 = std::get_if<float>(&*read.value))
            field.float32 = *float32;
    }
    return fields;
}

void DryRun::predictFiles(CheckResult& result) {
    for (const OverlayFile* file : overlay_.writtenFiles()) {
        PredictedFile predicted;
        predicted.hostPath = file->hostPath;
        predicted.content = file->content;
        predicted.existsOnHost = file->existedOnHost;
        predicted.hostKind = file->hostKind;
        predicted.hostSize = file->hostSize;
        predicted.ceilingMet = file->ceilingMet;
        // The loop has no break, so when several opens lead to the same host file the last one
        // gives the DOS path. With no match the path stays empty.
        for (const RunEvent& event : result.record.events()) {
            const auto* open = std::get_if<ChannelOpen>(&event);
            if (open != nullptr && open->location && open->fullPath &&
                open->location->hostPath == file->hostPath) {
                predicted.dosPath = *open->fullPath;
            }
        }
        result.files.push_back(predicted);
    }
}

void DryRun::describeFoundFiles(CheckResult& result) {
    for (const RunEvent& event : result.record.events()) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (open == nullptr || !open->location ||
            open->location->status == HostLocation::Status::Refused)
            continue;
        // A missing name may still be a link that leads nowhere.
        const std::string& path = open->location->hostPath;
        HostFileFacts facts;
        HostResult described = overlay_.describePath(path, facts);
        if (!described.ok()) {
            if (!OverlayFiles::isAnswer(described.error))
                overlay_.noteUnanswered(HostQuestion::DescribePath, path, described.error);
            continue;
        }
        // Plain regular files are left out, so a path missing from oddFiles is either regular or
        // could not be described. Two opens of one path share one entry.
        if (facts.isLink || facts.kind != HostFileKind::Regular)
            result.oddFiles[path] = facts;
    }
}

// Files that exist are written in their own directory's file system, which a
// create never asked about.
void DryRun::noteRoomForWrittenFiles(CheckResult& result) {
    std::vector<std::string> asked;
    for (const RoomNote& note : overlay_.roomNotes()) asked.push_back(note.directory);
    std::vector<RoomNote> notes = overlay_.roomNotes();
    for (const PredictedFile& file : result.files) {
        if (!file.existsOnHost || file.hostKind != HostFileKind::Regular)
            continue;
        std::string directory = hostDirectoryOf(file.hostPath);
        if (std::find(asked.begin(), asked.end(), directory) != asked.end())
            continue;
        // Marked as asked before the answer is known, so two existing files in one directory cause
        // one question, even when that question fails.
        asked.push_back(directory);
        HostFileSystemFacts facts;
        HostResult room = overlay_.describeFileSystem(directory, facts);
        if (room.ok())
            notes.push_back({directory, facts});
        else if (!OverlayFiles::isAnswer(room.error))
            overlay_.noteUnanswered(HostQuestion::DescribeFileSystem, directory, room.error);
    }
    result.roomNotes = notes;
}

int exitStatusOf(const CheckResult& result) {
    // The order of the tests is the ranking. An unanswered question puts everything else in doubt,
    // so a result with one and a refused drop file gives 4, not 6. The record's ending is used
    // only when none of the three earlier cases holds.
    if (!result.unanswered.empty())
        return couldNotLookStatus;
    if (result.stop)
        return stoppedStatus;
    if (result.door && !result.door->wouldRun())
        return doorRefusesStatus;
    return statusForEnding(result.record.ending());
}

}  // namespace greldock
