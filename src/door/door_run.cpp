#include "door/door_run.h"

#include <array>
#include <new>
#include <optional>

#include "console/plain_console.h"
#include "door/classic_writer.h"
#include "door/door_process.h"
#include "door/drop_file_install.h"
#include "door/drop_file_reader.h"
#include "door/node_lock.h"
#include "platform/host_locator.h"
#include "records/run_config.h"
#include "run/notice_run.h"
#include "run/run_plan.h"
#include "textio/path_resolver.h"
#include "textio/text.h"

namespace greldock {

namespace {

// Big enough to take a whole drop file in a call or two, small enough that a
// huge file costs nothing past the lines the reader wants.
constexpr std::size_t readBlockSize = 4096;

// bbsPath as a run reads it, or nothing when the run would end in its
// configuration exit.
std::optional<std::string> readBbsPath(HostFiles& files, const DriveTable& drives) {
    ChannelTable channels(files, drives);
    std::optional<std::string> bbsPath;
    try {
        channels.openChannel(configPath, configChannel, OpenMode::Input);
        bbsPath = readRunConfig(channels, configChannel).bbsPath;
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    channels.closeAllChannels([](const Failure&) {});
    return bbsPath;
}

// Reads the drop file in blocks until the reader wants no more.
DropFileReading readDropFileFrom(HostFiles& files, const DoorOptions& options) {
    auto unreadable = [&](int error) {
        DropFileReading reading;
        reading.refusal = DropFileRefusal{0, "cannot be read: " + hostErrorText(error)};
        return reading;
    };
    DropFileReader reader(options.dropFile, options.format);
    HostResult opened = files.openForReading(options.dropFile);
    if (!opened.ok())
        return unreadable(opened.error);
    int descriptor = static_cast<int>(opened.value);
    std::array<char, readBlockSize> block;
    while (reader.wantsMore()) {
        HostResult got = files.read(descriptor, block.data(), block.size());
        if (!got.ok()) {
            files.close(descriptor);
            return unreadable(got.error);
        }
        if (got.value == 0)
            break;
        reader.add(std::string_view(block.data(), static_cast<std::size_t>(got.value)));
    }
    files.close(descriptor);
    return reader.finish();
}

// Where bbsPath\tribbs.sys lands on the host: the existing file's spelling, or
// TRIBBS.SYS when there is none yet.
struct DropFileTarget {
    std::string hostPath;
    std::string problem;  // empty when found
};

DropFileTarget locateDropFile(HostFiles& files, const DriveTable& drives,
                              const std::string& bbsPath) {
    DropFileTarget target;
    std::string dosPath = joinText({bbsPath, dropFileName});
    try {
        std::string fullPath = resolvePath(dosPath, drives);
        HostLocation location = locateHostPath(files, drives, fullPath);
        if (location.status == HostLocation::Status::Refused) {
            target.problem = "cannot find " + fullPath + " on the host: " +
                             hostErrorText(location.error);
        } else {
            target.hostPath = location.hostPath;
        }
    } catch (const Failure& failure) {
        target.problem = "cannot use the drop file path " + dosPath + ": " +
                         std::string(failureMessage(failure.number()));
    }
    return target;
}

std::string refusalLine(const std::string& dropFile, const DropFileRefusal& refusal) {
    if (refusal.line == 0)
        return dropFile + ": " + refusal.reason;
    return dropFile + ": line " + std::to_string(refusal.line) + ": " + refusal.reason;
}

std::string roundTripLine(const RoundTripProblem& problem) {
    std::string line = "the classic TRIBBS.SYS would not read back as written";
    if (problem.failure)
        line += ": " + std::string(failureMessage(*problem.failure));
    for (int position : problem.differingPositions) line += "; " + fieldLabel(position);
    if (problem.bytesLeftOver)
        line += "; bytes left behind field 21";
    return line;
}

// Sees how the run ends, for the exit status.
class EndingObserver final : public RunObserver {
  public:
    void runEnded(RunEnding ending, int /*exitStatus*/) override { ending_ = ending; }
    RunEnding ending() const { return ending_; }

  private:
    RunEnding ending_ = RunEnding::Normal;
};

int statusOf(RunEnding ending) {
    switch (ending) {
        case RunEnding::Normal:
        case RunEnding::NoUserExit:
            return doorNormalEnd;
        case RunEnding::TrapExit:
            return doorTrapExit;
        case RunEnding::Untrapped:
            return doorUntrappedFailure;
    }
    return doorUntrappedFailure;
}

int runNotice(DoorHost& host, int screen) {
    DoorProcess process(host.files, screen, host.process);
    PlainConsole console(process);
    NoticeRun run(host.files, process, console);
    EndingObserver observer;
    run.setObserver(&observer);
    run.run();
    return statusOf(observer.ending());
}

// Converts the drop file and puts the classic form in place under the lock,
// then runs. Gives the exit status.
int convertAndRun(DoorHost& host, const DoorOptions& options, const DriveTable& drives,
                  const std::string& bbsPath, int screen) {
    DropFileReading reading = readDropFileFrom(host.files, options);
    if (!reading.converted) {
        host.messages(refusalLine(options.dropFile, *reading.refusal));
        return doorDropFileRefused;
    }
    for (const FieldWarning& warning : reading.converted->warnings)
        host.messages(options.dropFile + ": " + warning.message);
    WrittenClassicForm written = writeClassicForm(reading.converted->values);
    for (const FieldWarning& warning : written.warnings)
        host.messages(options.dropFile + ": " + warning.message);
    if (std::optional<RoundTripProblem> problem = checkRoundTrip(written.bytes, written.intended)) {
        host.messages(options.dropFile + ": " + roundTripLine(*problem));
        return doorDropFileRefused;
    }

    // Found once, before the lock: the nodes that could change it meanwhile
    // only ever replace the file under its name.
    DropFileTarget target = locateDropFile(host.files, drives, bbsPath);
    if (!target.problem.empty()) {
        host.messages(target.problem + "; nothing written");
        return doorDropFileRefused;
    }
    std::string directory = hostDirectoryOf(target.hostPath);
    NodeLockAttempt lock = takeNodeLock(host.files, directory,
                                        std::chrono::seconds(options.waitSeconds));
    if (lock.outcome == NodeLockAttempt::Outcome::TimedOut) {
        host.messages("another node held the lock on " + directory + " for more than " +
                      std::to_string(options.waitSeconds) +
                      (options.waitSeconds == 1 ? " second" : " seconds") + "; nothing written");
        return doorLockTimedOut;
    }
    if (lock.outcome == NodeLockAttempt::Outcome::Refused) {
        host.messages("cannot lock " + directory + ": " + hostErrorText(lock.error) +
                      "; nothing written");
        return doorDropFileRefused;
    }
    std::optional<std::string> failure =
        replaceHostFile(host.files, directory, target.hostPath, written.bytes);
    int status = doorDropFileRefused;
    if (failure)
        host.messages(*failure + "; the drop file is unchanged");
    else
        status = runNotice(host, screen);
    host.files.close(lock.descriptor);
    return status;
}

}  // namespace

int runDoor(DoorHost& host, const DoorOptions& options) {
    // Nothing half-done: Ctrl-C cannot cut the drop file's replacement short.
    host.process.ignoreInterruptKeys();
    int screen = standardErrorDescriptor;
    if (options.screenPath) {
        HostResult opened = host.files.openForAppending(*options.screenPath);
        if (!opened.ok()) {
            host.messages("cannot open the screen log " + *options.screenPath + ": " +
                          hostErrorText(opened.error));
            host.process.restoreInterruptKeys();
            return doorWrongArgument;
        }
        screen = static_cast<int>(opened.value);
    }
    DriveTable drives = DriveTable::fromHost(host.files);
    std::optional<std::string> bbsPath = readBbsPath(host.files, drives);
    // Without a configuration there is nowhere to write: the run ends in its
    // configuration exit, as greldock's would.
    int status = bbsPath ? convertAndRun(host, options, drives, *bbsPath, screen)
                         : runNotice(host, screen);
    if (screen != standardErrorDescriptor)
        host.files.close(screen);
    host.process.restoreInterruptKeys();
    return status;
}

}  // namespace greldock
