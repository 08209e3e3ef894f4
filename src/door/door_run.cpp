#include "door/door_run.h"

#include <optional>

#include "console/plain_console.h"
#include "door/classic_preparation.h"
#include "door/door_process.h"
#include "door/drop_file_install.h"
#include "door/node_lock.h"
#include "run/notice_run.h"

namespace greldock {

namespace {

// Sees how the run ends, for the exit status.
class EndingObserver final : public RunObserver {
  public:
    void runEnded(RunEnding ending, int /*exitStatus*/) override { ending_ = ending; }
    RunEnding ending() const { return ending_; }

  private:
    RunEnding ending_ = RunEnding::Normal;
};

int runNotice(DoorHost& host, HostLocator& locator, int screen) {
    DoorProcess process(host.files, screen, host.process);
    PlainConsole console(process);
    NoticeRun run(host.files, locator, process, console);
    EndingObserver observer;
    run.setObserver(&observer);
    run.run();
    return statusForEnding(observer.ending());
}

// Puts the classic form in place under the lock, then runs. Gives the exit status.
int installAndRun(DoorHost& host, HostLocator& locator, const DoorOptions& options,
                  const ClassicPreparation& preparation, int screen) {
    const std::string& directory = preparation.targetDirectory;
    NodeLockAttempt lock =
        takeNodeLock(host.files, directory, std::chrono::seconds(options.waitSeconds));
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
    std::optional<std::string> failure = replaceHostFile(
        host.files, directory, preparation.targetHostPath, preparation.written->bytes);
    int status = doorDropFileRefused;
    if (failure)
        host.messages(*failure + "; the drop file is unchanged");
    else
        status = runNotice(host, locator, screen);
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
    // One drive table and one set of kept directory listings for the whole
    // process: the run looks up the same directories that the steps before it did.
    DriveTable drives = DriveTable::fromHost(host.files);
    HostLocator locator(host.files, drives);
    ClassicPreparation preparation = prepareClassicForm(host.files, locator, options);
    for (const std::string& warning : preparation.warnings) host.messages(warning);
    int status = doorDropFileRefused;
    switch (preparation.outcome) {
        case ClassicPreparation::Outcome::NoConfiguration:
            // Without a configuration there is nowhere to write: the run ends
            // in its configuration exit, as greldock's would.
            status = runNotice(host, locator, screen);
            break;
        case ClassicPreparation::Outcome::Refused:
            host.messages(preparation.refusal);
            break;
        case ClassicPreparation::Outcome::Ready:
            status = installAndRun(host, locator, options, preparation, screen);
            break;
    }
    if (screen != standardErrorDescriptor)
        host.files.close(screen);
    host.process.restoreInterruptKeys();
    return status;
}

}  // namespace greldock
