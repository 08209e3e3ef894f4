#pragma once

#include <cstdint>

#include "console/console.h"
#include "platform/drive_table.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "records/caller_info.h"
#include "records/run_config.h"
#include "run/end_of_run.h"
#include "run/run_observer.h"
#include "run/run_plan.h"
#include "run/trap.h"
#include "textio/channel_table.h"

namespace greldock {

// One run of the program for the caller on the line: banner, configuration,
// drop file, level test, notice, template copy, closes, end of run. Every step
// that touches a file runs under one trap, and the trap in force alone decides
// which exit a failure shows.
class NoticeRun {
  public:
    NoticeRun(HostFiles& files, HostProcess& process, Console& console);

    // Runs to the end and gives the exit status; the process is the caller's to end.
    int run();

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
        if (observer_ != nullptr)
            observer_->stepBegins(step, traps_.trapInForce());
    }
    void setTrap(Trap trap) {
        traps_.setTrap(trap);
        if (observer_ != nullptr)
            observer_->trapSet(trap);
    }
    void handle(FailureNumber number);
    void untrapped(FailureNumber number);

    HostProcess& process_;
    Console& console_;
    DriveTable drives_;
    ChannelTable channels_;
    TrapState traps_;
    EndOfRun end_;
    RunConfig config_;
    CallerInfo caller_;
    RunObserver* observer_ = nullptr;
    RunEnding ending_ = RunEnding::Normal;
};

}  // namespace greldock
