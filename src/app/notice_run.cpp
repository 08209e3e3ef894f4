/*
 * Drives one run as a fixed sequence of numbered steps and turns a failure in it into one of two
 * endings. The main sequence sets a trap before each group of file steps; a thrown failure leaves
 * it at once and reaches the handler, which shows the trap's exit or ends the run as untrapped.
 * The step number and the trap in force are shared state that both the handler and the observer
 * read, so they must be current before the work they describe begins.
 */
#include "app/notice_run.h"

#include <new>

#include "app/exits.h"
#include "output/notice.h"
#include "output/template_copy.h"
#include "textio/text.h"

namespace greldock {

namespace {

// Steps reported as the location of a failure outside the main sequence proper.
constexpr std::uint16_t endOfRunStep = 16;
// Runs before the end-of-run step, although its number is higher.
constexpr std::uint16_t exitStep = 17;

}  // namespace

// Members are initialised in the order the class declares them: the channels need the drives, and
// the end of run needs the traps and channels, so that order must stay.
NoticeRun::NoticeRun(HostFiles& files, HostProcess& process, Console& console)
    : process_(process),
      console_(console),
      drives_(DriveTable::fromHost(files)),
      channels_(files, drives_),
      end_(traps_, channels_, console_, process_) {}

void NoticeRun::setObserver(RunObserver* observer) {
    observer_ = observer;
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
    // A nonzero status overrides whatever ending was noted earlier, such as a trap exit that
    // itself failed.
    if (traps_.exitStatus() != 0) ending_ = RunEnding::Untrapped;
    if (observer_ != nullptr) observer_->runEnded(ending_, traps_.exitStatus());
    return traps_.exitStatus();
}

void NoticeRun::mainSequence() {
    step(1);
    showBanner(console_);

    setTrap(Trap::ConfigTrap);
    step(3);
    channels_.openChannel("\\tribbs\\greldock.cfg", configChannel, OpenMode::Input);
    step(4);
    config_ = readRunConfig(channels_, configChannel);
    if (observer_ != nullptr) observer_->configRead(config_);

    setTrap(Trap::DropFileTrap);
    step(6);
    channels_.openChannel(joinText({config_.bbsPath, "\\tribbs.sys"}), dropFileChannel,
                          OpenMode::Input);
    step(7);
    // The notice file is opened before the drop file is read, so a failure in step 8 comes with
    // this channel already open.
    channels_.openChannel(joinText({config_.bbsPath, "\\display\\1.bbs"}), noticeChannel,
                          OpenMode::Output);
    step(8);
    caller_ = readCallerInfo(channels_, dropFileChannel);
    if (observer_ != nullptr) observer_->callerInfoRead(caller_);
    step(9);
    if (observer_ != nullptr) observer_->levelTest(caller_.securityLevel, config_.unvalidatedLevel);
    // Any difference, higher or lower, takes this exit, before the notice is written or the
    // template trap is set.
    if (caller_.securityLevel != config_.unvalidatedLevel) {
        ending_ = RunEnding::NoUserExit;
        step(exitStep);
        showNoUserExit(console_);
        step(endOfRunStep);
        end_.endRun();
        return;
    }
    step(10);
    writeNotice(channels_, noticeChannel, caller_);

    setTrap(Trap::TemplateTrap);
    step(12);
    channels_.openChannel(joinText({config_.bbsPath, "\\", config_.templateName}), templateChannel,
                          OpenMode::Input);
    step(13);
    // Checked first because the number becomes part of the file name opened next.
    checkUserNumber(caller_.userNumber);
    channels_.openChannel(joinText({config_.bbsPath, "\\display\\", caller_.userNumber, ".bbs"}),
                          displayChannel, OpenMode::Output);
    step(14);
    copyTemplate(channels_, templateChannel, displayChannel);
    step(15);
    for (int channel : {configChannel, dropFileChannel, noticeChannel, templateChannel,
                        displayChannel}) {
        channels_.closeChannel(channel);
    }
    step(endOfRunStep);
    end_.endRun();
}

void NoticeRun::handle(FailureNumber number) {
    traps_.recordFailure(number);
    if (!traps_.dispatches()) {
        untrapped(number);
        return;
    }
    if (observer_ != nullptr) {
        // Reported before the exit step begins, since that would overwrite the number of the step
        // that failed.
        observer_->failureRaised(number, currentStep(), traps_.trapInForce(), true);
    }
    ending_ = RunEnding::TrapExit;
    traps_.enterTrapExit();
    try {
        step(exitStep);
        showTrapExit(console_, traps_.trapInForce(), config_.templateName);
        step(endOfRunStep);
        end_.endRun();
    } catch (const Failure& failure) {
        // A second failure goes straight to the untrapped ending rather than back to handle, so
        // the exit is tried only once.
        untrapped(failure.number());
    } catch (const std::bad_alloc&) {
        untrapped(FailureNumber::OutOfStringSpace);
    }
}

void NoticeRun::untrapped(FailureNumber number) {
    if (observer_ != nullptr) {
        observer_->failureRaised(number, currentStep(), traps_.trapInForce(), false);
    }
    end_.endAfterUntrappedFailure(number);
}

}  // namespace greldock
