#pragma once

#include <cstdint>

#include "console/console.h"
#include "platform/host_process.h"
#include "run/run_plan.h"
#include "run/trap.h"
#include "textio/channel_table.h"

namespace greldock {

// Everything a run ends through: the failure model's state, the channels still
// open, the console and the process. Once the run has ended nothing here is
// used again.
class EndOfRun {
  public:
    EndOfRun(TrapState& traps, ChannelTable& channels, Console& console, HostProcess& process)
        : traps_(traps), channels_(channels), console_(console), process_(process) {}

    // The location reported for a failure: the step of the run under way.
    void setStep(Step step) { step_ = step; }
    Step step() const { return step_; }

    // The end of the run when the program itself calls for it.
    void endRun();
    // A failure that no trap takes: reported, status 255, then the end of the run.
    void endAfterUntrappedFailure(FailureNumber number);

  private:
    void report(FailureNumber number);
    void closeAndRestore();

    TrapState& traps_;
    ChannelTable& channels_;
    Console& console_;
    HostProcess& process_;
    Step step_ = Step::None;
};

}  // namespace greldock
