#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "platform/drive_table.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_locator.h"
#include "platform/host_process.h"
#include "records/caller_info.h"
#include "records/run_config.h"
#include "run/end_of_run.h"
#include "run/run_observer.h"
#include "run/run_plan.h"
#include "run/trap.h"
#include "textio/channel_table.h"
#include "textio/optional_observer.h"

namespace greldock {

// One run of the program for the caller on the line: banner, configuration,
// drop file, level test, notice, template copy, closes, end of run. Every step
// that touches a file runs under one trap, and the trap in force alone decides
// which exit a failure shows.
class NoticeRun {
  public:
    // A run with its own drive table, from the host's environment.
    NoticeRun(HostFiles& files, HostEnvironment& environment, HostProcess& process,
              Console& console);
    // A run that looks its paths up with a locator of the process, its drive
    // table and the directory listings it keeps, so that what the steps before
    // the run read of the host is not read again.
    NoticeRun(HostFiles& files, HostLocator& locator, HostProcess& process, Console& console);

    // Runs to the end and gives the exit status; the process is the caller's to end.
    int run();
    // How the run ended, once run() has given its status.
    RunEnding ending() const { return ending_; }

    const TrapState& traps() const { return traps_; }
    // The step under way; it is also the location an untrapped failure reports.
    Step currentStep() const { return end_.step(); }
    const ChannelTable& channels() const { return channels_; }

    // Lets an observer see the run, its channels included; null for none.
    void setObserver(RunObserver* observer);

  private:
    void mainSequence();
    void step(Step step) {
        end_.setStep(step);
        observer_->stepBegins(step, traps_.trapInForce());
    }
    // Setting a trap is a step of its own, the first under that trap.
    void setTrap(Trap trap) {
        traps_.setTrap(trap);
        observer_->trapSet(trap);
        step(stepSetting(trap));
    }
    void handle(FailureNumber number);
    void untrapped(FailureNumber number);

    // The drive table and locator of a run that has them of its own.
    struct OwnLookUp {
        OwnLookUp(HostEnvironment& environment, HostFiles& files)
            : drives(DriveTable::fromHost(environment, files)), locator(files, drives) {}
        DriveTable drives;
        HostLocator locator;
    };

    HostProcess& process_;
    Console& console_;
    std::optional<OwnLookUp> ownLookUp_;  // none when the locator is shared
    ChannelTable channels_;
    TrapState traps_;
    EndOfRun end_;
    RunConfig config_;
    CallerInfo caller_;
    OptionalObserver<RunObserver> observer_;
    RunEnding ending_ = RunEnding::Normal;
};

// The whole of greldock: a run on the process's console with the hang-up
// signals held from its start until its files are closed, so that a caller's
// hang-up cannot cut the notice or the display file short; one that came then
// ends the process by its default action. Otherwise gives the exit status.
int runGreldock(HostFiles& files, HostEnvironment& environment, HostProcess& process);

}  // namespace greldock
