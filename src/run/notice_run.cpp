/*
 * Drives one run from the banner to the exit status. mainSequence sets a trap before each group of
 * file steps, and a failure thrown there unwinds to run, which passes it to handle. With a trap in
 * force, handle shows that trap's exit and ends the run; otherwise untrapped reports the failure
 * with status 255. The configuration supplies the paths of the later files, and the drop file
 * supplies the user number, so these steps cannot change places freely.
 */
#include "run/notice_run.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "output/notice.h"
#include "output/template_copy.h"
#include "run/exit_status.h"
#include "run/exits.h"
#include "textio/text.h"

namespace greldock {

// ownLookUp_ is declared ahead of channels_ and so is built first; if the two members changed
// places, the locator handed to channels_ would not exist yet.
NoticeRun::NoticeRun(HostFiles& files, HostEnvironment& environment, HostProcess& process,
                     Console& console)
    : process_(process),
      console_(console),
      ownLookUp_(std::in_place, environment, files),
      channels_(files, ownLookUp_->locator),
      end_(traps_, channels_, console_, process_) {
    channels_.holdHangUpsWhileWriting(&process_);
}

NoticeRun::NoticeRun(HostFiles& files, HostLocator& locator, HostProcess& process, Console& console)
    : process_(process),
      console_(console),
      channels_(files, locator),
      end_(traps_, channels_, console_, process_) {
    channels_.holdHangUpsWhileWriting(&process_);
}

void NoticeRun::setObserver(RunObserver* observer) {
    observer_.set(observer);
    channels_.setObserver(observer);
}

int NoticeRun::run() {
    process_.ignoreInterruptKeys();
    try {
        mainSequence();
    } catch (const Failure& failure) {
        handle(failure.number());
    } catch (const std::bad_alloc&) {
        handle(FailureNumber::OutOfStringSpace);
    }
    // A close that fails inside endRun sets status 255 without passing through untrapped, so an
    // ending chosen earlier, such as NoUserExit, is replaced here.
    if (traps_.exitStatus() != greldockEndStatus)
        ending_ = RunEnding::Untrapped;
    observer_->runEnded(ending_, traps_.exitStatus());
    return traps_.exitStatus();
}

void NoticeRun::mainSequence() {
    // Before anything is shown or opened: no trap is in force yet, so the run
    // ends as after any failure that no stage handles, its reason on the line
    // above the report.
    if (process_.elevatedBySetId()) {
        process_.writeOutput("greldock: " + std::string(setIdRefusal) + "\r\n");
        raiseFailure(FailureNumber::PermissionDenied);
    }
    step(Step::Banner);
    showBanner(console_);

    setTrap(Trap::ConfigTrap);
    step(Step::OpenConfig);
    channels_.openChannel(configPath, configChannel, OpenMode::Input);
    step(Step::ReadConfig);
    config_ = readRunConfig(channels_, configChannel, *observer_);
    observer_->configRead(config_);

    setTrap(Trap::DropFileTrap);
    step(Step::OpenDropFile);
    channels_.openChannel(joinText({config_.bbsPath, dropFileName}), dropFileChannel,
                          OpenMode::Input);
    step(Step::OpenNotice);
    // Opening leaves any old content alone, but the close cuts the file even when nothing was
    // written, so a no-user exit leaves the notice empty.
    channels_.openChannel(joinText({config_.bbsPath, noticeFileName}), noticeChannel,
                          OpenMode::Output);
    step(Step::ReadCallerInfo);
    caller_ = readCallerInfo(channels_, dropFileChannel, *observer_);
    observer_->callerInfoRead(caller_);
    step(Step::LevelTest);
    observer_->levelTest(caller_.securityLevel, config_.unvalidatedLevel);
    if (caller_.securityLevel != config_.unvalidatedLevel) {
        ending_ = RunEnding::NoUserExit;
        step(Step::ExitMessage);
        showNoUserExit(console_);
        step(Step::EndOfRun);
        end_.endRun();
        return;
    }
    step(Step::WriteNotice);
    // The block may wait in the channel's buffer, in which case a write failure surfaces at the
    // close, under TemplateTrap.
    writeNotice(channels_, noticeChannel, caller_);

    setTrap(Trap::TemplateTrap);
    step(Step::OpenTemplate);
    channels_.openChannel(joinText({config_.bbsPath, "\\", config_.templateName}), templateChannel,
                          OpenMode::Input);
    step(Step::OpenDisplayFile);
    checkUserNumber(caller_.userNumber);
    channels_.openChannel(
        joinText({config_.bbsPath, displayDirectoryName, caller_.userNumber, displayFileExtension}),
        displayChannel, OpenMode::Output);
    step(Step::CopyTemplate);
    copyTemplate(channels_, templateChannel, displayChannel);
    step(Step::CloseChannels);
    // Closed while TemplateTrap still dispatches, so a close that fails shows the template exit;
    // left to endRun, it would be reported as untrapped.
    for (int channel : runChannels) channels_.closeChannel(channel);
    step(Step::EndOfRun);
    end_.endRun();
}

void NoticeRun::handle(FailureNumber number) {
    traps_.recordFailure(number);
    if (!traps_.dispatches()) {
        untrapped(number);
        return;
    }
    observer_->failureRaised(number, currentStep(), traps_.trapInForce(), true);
    ending_ = RunEnding::TrapExit;
    traps_.enterTrapExit();
    // Failures in the exit itself are caught here and go to untrapped, not back to handle, so an
    // exit is not run twice. A template name too long for its message ends this way.
    try {
        step(Step::ExitMessage);
        showTrapExit(console_, traps_.trapInForce(), config_.templateName);
        step(Step::EndOfRun);
        end_.endRun();
    } catch (const Failure& failure) {
        untrapped(failure.number());
    } catch (const std::bad_alloc&) {
        untrapped(FailureNumber::OutOfStringSpace);
    }
}

// The step is left as it was, so the report gives the place where the failure arose.
void NoticeRun::untrapped(FailureNumber number) {
    observer_->failureRaised(number, currentStep(), traps_.trapInForce(), false);
    end_.endAfterUntrappedFailure(number);
}

int runGreldock(HostFiles& files, HostEnvironment& environment, HostProcess& process) {
    // Declared before run so that it is destroyed after it: NoticeRun keeps a reference to the
    // console.
    std::unique_ptr<Console> console = openConsole(process);
    NoticeRun run(files, environment, process, *console);
    return run.run();
}

}  // namespace greldock
