#include "check/dry_run.h"

#include <algorithm>
#include <cstdint>

#include "check/hints.h"
#include "check/recording_process.h"
#include "console/console.h"
#include "platform/host_path.h"
#include "run/notice_run.h"

namespace greldock {

CheckResult DryRun::run(HostFiles& runFiles) {
    CheckResult result;
    DriveTable drives = DriveTable::fromHost(overlay_);
    describeDrives(drives, result);
    overlay_.onStop([&] { result.eventsBeforeStop = result.record.events().size(); });

    RecordingProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun noticeRun(runFiles, process, *console);
    noticeRun.setObserver(&result.record);
    noticeRun.run();
    result.screen = process.output;

    overlay_.onStop({});
    result.stop = overlay_.stop();
    result.configFields = fieldsOf(result.record, configChannel, configFields());
    result.callerFields = fieldsOf(result.record, dropFileChannel, callerFields());
    predictFiles(result);
    describeFoundFiles(result);
    noteRoomForWrittenFiles(result);
    result.hints = findHints(result, overlay_, drives);
    result.lockNotes = overlay_.lockNotes();
    result.unanswered = overlay_.unanswered();
    return result;
}

CheckResult DryRun::runAsDoor(const DoorOptions& options) {
    DoorPreview preview = previewDoor(overlay_, options);
    CheckResult result;
    if (preview.wouldRun()) {
        result = run();
    } else {
        // The drives still explain a drop file or a bbsPath that is not found.
        describeDrives(DriveTable::fromHost(overlay_), result);
        result.unanswered = overlay_.unanswered();
        result.stop = overlay_.stop();
    }
    result.door = std::move(preview);
    return result;
}

void DryRun::describeDrives(const DriveTable& drives, CheckResult& result) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!drives.exists(letter))
            continue;
        std::optional<std::string> value = overlay_.environment(DriveTable::variableName(letter));
        // C: is the default root unless its variable named an absolute directory.
        bool mapped = value.has_value() && isAbsoluteHostPath(*value);
        DriveLine line{letter, drives.hostRoot(letter), mapped, false, false};
        HostEntry entry;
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
        field.endsAtLineEnd =
            end > start && (file[end - 1] == '\r' || file[end - 1] == '\n') && end == read.end;
        field.metEnd = read.metEnd;
        field.failure = read.failure;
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
    if (!result.unanswered.empty())
        return couldNotLookStatus;
    if (result.stop)
        return stoppedStatus;
    if (result.door && !result.door->wouldRun())
        return doorRefusesStatus;
    return statusForEnding(result.record.ending());
}

}  // namespace greldock
