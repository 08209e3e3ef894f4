#include "check/dry_run.h"

#include "run/notice_run.h"
#include "check/captured_process.h"
#include "check/hints.h"
#include "console/console.h"

namespace greldock {

namespace {


bool opened(const ChannelOpen* open) {
    return open != nullptr && !open->failure;
}

// The failure the run met while it was at a step, if it met one there.
std::optional<RaisedFailure> failureAtStep(const RunRecord& record, Step step) {
    for (const RaisedFailure& failure : record.failures()) {
        if (failure.step == step)
            return failure;
    }
    return std::nullopt;
}

}  // namespace

CheckResult DryRun::run(HostFiles& runFiles) {
    CheckResult result;
    DriveTable drives = DriveTable::fromHost(overlay_);
    describeDrives(drives, result);

    CapturedProcess process;
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun noticeRun(runFiles, process, *console);
    noticeRun.setObserver(&result.record);
    noticeRun.run();
    result.screen = process.output();

    replayRecords(drives, result);
    predictFiles(result);
    result.hints = findHints(result, overlay_, drives);
    return result;
}

void DryRun::describeDrives(const DriveTable& drives, CheckResult& result) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> value =
            overlay_.environment(std::string("GRELDOCK_DRIVE_") + letter);
        if (value && !drives.exists(letter))
            result.ignoredDrives.push_back({letter, *value});
        if (!drives.exists(letter))
            continue;
        DriveLine line{letter, drives.hostRoot(letter), value.has_value(), false};
        HostEntry entry;
        line.hostDirectoryExists = overlay_.inspect(line.hostRoot, entry).ok() && entry.isDirectory;
        result.drives.push_back(line);
    }
    result.workingDirectory = overlay_.workingDirectory().value_or("");
    result.currentDirectory = std::string(1, drives.currentDrive()) + ":";
    for (const std::string& name : drives.currentDirectory())
        result.currentDirectory += "\\" + name;
    if (drives.currentDirectory().empty())
        result.currentDirectory += "\\";
}

// Reads the configuration and the drop file again, with the same reader calls,
// to show each field with the bytes it came from. The overlay holds what the
// run left, so the reads see what the run saw.
void DryRun::replayRecords(const DriveTable& drives, CheckResult& result) {
    const RunRecord& record = result.record;
    ChannelTable channels(overlay_, drives);
    struct Replay {
        int channel;
        Step step;
        std::span<const FieldDefinition> definitions;
        std::optional<ReplayedRecord>& into;
    };
    for (const Replay& replay :
         {Replay{configChannel, Step::ReadConfig, configFields(), result.configFields},
          Replay{dropFileChannel, Step::ReadCallerInfo, callerFields(), result.callerFields}}) {
        const ChannelOpen* open = record.openOf(replay.channel);
        if (!opened(open) || !record.reached(replay.step))
            continue;
        try {
            channels.openChannel(open->pathAsBuilt, replay.channel, OpenMode::Input);
        } catch (const Failure&) {
            continue;  // only a host that changed under the run gets here
        }
        std::optional<RaisedFailure> failed = failureAtStep(record, replay.step);
        std::optional<int> budget;
        if (failed)
            budget = record.bytesRead(replay.channel);
        replay.into = replayFields(channels, replay.channel, replay.definitions, budget,
                                   failed ? failed->number : FailureNumber::DeviceIoError);
    }
    channels.closeAllChannels([](const Failure&) {});
}

void DryRun::predictFiles(CheckResult& result) {
    for (const OverlayFile* file : overlay_.writtenFiles()) {
        PredictedFile predicted;
        predicted.hostPath = file->hostPath;
        predicted.content = file->content;
        predicted.existsOnHost = file->existedOnHost;
        if (file->existedOnHost)
            predicted.onDisk = overlay_.hostContent(file->hostPath);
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

int checkExitStatus(const CheckResult& result) {
    switch (result.record.ending()) {
        case RunEnding::Normal:
        case RunEnding::NoUserExit:
            return 0;
        case RunEnding::TrapExit:
            return 1;
        case RunEnding::Untrapped:
            return 3;
    }
    return 3;
}

}  // namespace greldock
