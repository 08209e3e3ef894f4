#include "door/door_run.h"

#include <chrono>
#include <optional>

#include "console/plain_console.h"
#include "door/classic_preparation.h"
#include "door/door_process.h"
#include "door/drop_file_install.h"
#include "door/kept_read.h"
#include "door/lock_watch.h"
#include "door/node_lock.h"
#include "door/notice_history.h"
#include "run/notice_run.h"
#include "textio/optional_observer.h"

namespace greldock {

namespace {

// Where a run's own messages go: the screen log when one is named, so that
// nothing reaches a caller whose line is standard error too, else standard error.
class DoorOutput {
  public:
    DoorOutput(DoorHost& host, LockWatch& files) : host_(host), files_(files), kept_(files) {
        observer_.set(host.observer);
    }

    bool toScreenLog() const { return screen_ != standardErrorDescriptor; }
    int screen() const { return screen_; }
    void useScreenLog(int descriptor) { screen_ = descriptor; }
    std::optional<int> history() const { return history_; }
    void useHistory(int descriptor) { history_ = descriptor; }
    HostFiles& files() { return kept_; }
    KeptRead& kept() { return kept_; }
    SharedDirectory& directories() { return host_.directories; }
    const LockWatch& watch() const { return files_; }
    HostProcess& process() { return host_.process; }
    DoorHost& host() { return host_; }
    DoorObserver& observer() { return *observer_; }

    // One line of greldock-door's own; in the screen log it ends in CR LF, as
    // the screen's lines do.
    void say(std::string_view line) {
        if (toScreenLog())
            writeAll(files_, screen_, std::string(doorMessagePrefix) + std::string(line) + "\r\n");
        else
            host_.messages(line);
    }
    // The line that starts a run's part of the screen log.
    void startLog(const DoorOptions& options, const ClassicPreparation& preparation) {
        if (!toScreenLog())
            return;
        std::string user = preparation.reading.converted
                               ? "user " + preparation.reading.converted->values[0].text
                               : "no user number";
        writeAll(files_, screen_,
                 host_.clock.timeStamp() + " " + options.dropFile + ", " + user + "\r\n");
    }

  private:
    DoorHost& host_;
    LockWatch& files_;
    KeptRead kept_;  // the configuration, read once for bbsPath and the run
    int screen_ = standardErrorDescriptor;
    std::optional<int> history_;
    OptionalObserver<DoorObserver> observer_;
};

// Adds the notice this run wrote, if any, to the history, before another
// node's run can empty the notice file.
void recordHistory(DoorOutput& out, const DriveTable& drives,
                   const ClassicPreparation& preparation) {
    if (!out.history())
        return;
    const ClassicValues& values = preparation.reading.converted->values;
    constexpr std::size_t nodeIndex = 11;
    std::string header = out.host().clock.timeStamp() + " node " +
                         shownValue(classicFields()[nodeIndex].type, values[nodeIndex]) +
                         ", user " + values[0].text;
    if (Problem problem =
            appendNoticeToHistory(out.files(), drives, preparation.bbsPath, *out.history(), header))
        out.say(problem.reason());
}

// How long the node waited for a lock before it gave up, after "held".
std::string waitedText(int seconds) {
    if (seconds == 0)
        return ", given up at once (--wait 0)";
    return " for more than " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// The node that held the lock may be stuck behind a file it writes rather than
// stuck itself: the sysop should look at that file's holder.
std::string holderText(SharedDirectory& directories, const std::string& directory) {
    if (std::optional<std::string> awaited = directories.lockAwaitedByHolder(directory))
        return " (that node is itself waiting for the lock on " + *awaited + ")";
    return " (that node may itself be waiting for the lock on a file it writes)";
}

int runNotice(DoorOutput& out, HostLocator& locator) {
    DoorProcess process(out.files(), out.screen(), out.process());
    PlainConsole console(process);
    NoticeRun run(out.files(), locator, process, console);
    run.setObserver(out.observer().runStarts());
    run.run();
    return statusForEnding(run.ending());
}

// Puts the classic form in place under the lock, then runs. Gives the exit status.
int installAndRun(DoorOutput& out, HostLocator& locator, const DoorOptions& options,
                  const ClassicPreparation& preparation) {
    const std::string& directory = preparation.targetDirectory;
    // One deadline for every lock the node waits for: the node lock, then each
    // file the run writes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.waitSeconds);
    out.files().setLockDeadline(deadline);
    NodeLockAttempt lock = takeNodeLock(out.directories(), directory, deadline);
    if (lock.outcome == NodeLockAttempt::Outcome::TimedOut) {
        out.say("another node held the lock on " + directory + waitedText(options.waitSeconds) +
                holderText(out.directories(), directory) + "; nothing written");
        return doorLockTimedOut;
    }
    if (lock.outcome == NodeLockAttempt::Outcome::Refused) {
        out.say("cannot lock " + directory + ": " + hostErrorText(lock.error) +
                "; nothing written");
        return doorDropFileRefused;
    }
    // A tree not spelled as the DOS names are had bbsPath read to find the
    // drop file's spelling: those names serve here too.
    removeStaleTemporaryFiles(out.files(), out.directories(), directory,
                              locator.keptListing(directory));
    out.observer().replacing(preparation);
    // A hang-up waits for the replacement, so that no temporary file is left;
    // the run then holds it only while it writes a file of its own.
    out.process().holdHangUps();
    Problem failure = replaceHostFile(out.files(), out.directories(), directory,
                                      preparation.targetHostPath, preparation.written->bytes);
    out.process().releaseHangUps();
    out.observer().replaced(failure);
    int status = doorDropFileRefused;
    if (failure) {
        out.say(failure.reason() + "; the drop file is unchanged");
    } else {
        status = runNotice(out, locator);
        if (const std::optional<std::string>& held = out.watch().lockStillHeld()) {
            out.say("the lock on " + *held + " stayed held" + waitedText(options.waitSeconds) +
                    "; the run stopped there");
            status = doorLockTimedOut;
        }
        recordHistory(out, locator.drives(), preparation);
    }
    out.files().close(lock.descriptor);
    return status;
}

int prepareAndRun(DoorOutput& out, const DoorOptions& options) {
    // One drive table and one set of kept directory listings for the whole
    // process: the run looks up the same directories that the steps before it did.
    DriveTable drives = DriveTable::fromHost(out.host().environment, out.files());
    HostLocator locator(out.files(), drives);
    // The first file read is the configuration: the run reads the bytes
    // bbsPath came from again, without the host, unless they gave no bbsPath.
    out.kept().keepNextRead();
    ClassicPreparation preparation = prepareClassicForm(out.files(), locator, options);
    if (preparation.outcome == ClassicPreparation::Outcome::NoConfiguration)
        out.kept().release();
    out.observer().prepared(preparation);
    out.startLog(options, preparation);
    for (const std::string& warning : preparation.warnings) out.say(warning);
    switch (preparation.outcome) {
        case ClassicPreparation::Outcome::NoConfiguration:
            // Without a configuration there is nowhere to write: the run ends
            // in its configuration exit, as greldock's would.
            return runNotice(out, locator);
        case ClassicPreparation::Outcome::Refused:
            out.say(preparation.refusal);
            return doorDropFileRefused;
        case ClassicPreparation::Outcome::Ready:
            return installAndRun(out, locator, options, preparation);
    }
    return doorDropFileRefused;
}

}  // namespace

bool refusesElevatedRun(DoorHost& host) {
    if (!host.process.elevatedBySetId())
        return false;
    host.messages(setIdRefusal);
    return true;
}

int runDoor(DoorHost& host, const DoorOptions& options) {
    if (refusesElevatedRun(host))
        return doorWrongArgument;
    // Nothing half-done: Ctrl-C cannot cut the drop file's replacement short.
    host.process.ignoreInterruptKeys();
    LockWatch files(host.files);
    DoorOutput out(host, files);
    if (options.screenPath) {
        HostResult opened = host.directories.openForAppending(*options.screenPath);
        if (!opened.ok()) {
            host.messages("cannot open the screen log " + *options.screenPath + ": " +
                          hostErrorText(opened.error));
            host.process.restoreInterruptKeys();
            return doorWrongArgument;
        }
        out.useScreenLog(static_cast<int>(opened.value));
    }
    if (options.historyPath) {
        HostResult opened = host.directories.openForAppending(*options.historyPath);
        if (!opened.ok()) {
            out.say("cannot open the history " + *options.historyPath + ": " +
                    hostErrorText(opened.error));
            if (out.toScreenLog())
                files.close(out.screen());
            host.process.restoreInterruptKeys();
            return doorWrongArgument;
        }
        out.useHistory(static_cast<int>(opened.value));
    }
    int status = prepareAndRun(out, options);
    if (out.history())
        files.close(*out.history());
    if (out.toScreenLog())
        files.close(out.screen());
    host.process.restoreInterruptKeys();
    return status;
}

}  // namespace greldock
