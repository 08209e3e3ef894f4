#pragma once

#include <cstdint>

#include "app/run_observer.h"
#include "console/console.h"
#include "failure/end_of_run.h"
#include "failure/trap.h"
#include "platform/drive_table.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "records/caller_info.h"
#include "records/run_config.h"
#include "textio/channel_table.h"

namespace greldock {

// The channel each file of the run is opened on.
enum Channel : int {
    configChannel = 1,
    dropFileChannel = 2,
    noticeChannel = 3,
    templateChannel = 4,
    displayChannel = 5,
};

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
    std::uint16_t currentStep() const { return end_.step(); }
    const ChannelTable& channels() const { return channels_; }

    // Lets an observer see the run, its channels included; null for none.
    void setObserver(RunObserver* observer);

private:
    void mainSequence();
    void step(std::uint16_t number) {
        end_.setStep(number);
        if (observer_ != nullptr) observer_->stepBegins(number, traps_.trapInForce());
    }
    void setTrap(Trap trap) {
        traps_.setTrap(trap);
        if (observer_ != nullptr) observer_->trapSet(trap);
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
