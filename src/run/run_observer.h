#pragma once

#include <cstdint>

#include "failure/failure.h"
#include "records/caller_info.h"
#include "records/record_fields.h"
#include "records/run_config.h"
#include "run/run_plan.h"
#include "run/trap.h"
#include "textio/channel_table.h"

namespace greldock {

// The four ways a run can end.
enum class RunEnding { Normal, NoUserExit, TrapExit, Untrapped };

// Sees a notice run as it goes, its channels and the fields it reads, for a
// program that explains what a run did. Every call has a no-op default.
class RunObserver : public ChannelObserver, public RecordObserver {
  public:
    virtual void stepBegins(Step /*step*/, Trap /*trapInForce*/) {}
    virtual void trapSet(Trap /*trap*/) {}
    virtual void configRead(const RunConfig& /*config*/) {}
    virtual void callerInfoRead(const CallerInfo& /*caller*/) {}
    virtual void levelTest(std::int16_t /*securityLevel*/, std::int16_t /*unvalidatedLevel*/) {}
    // A failure the main sequence or an exit met; trapped when the exit of the
    // trap in force now runs.
    virtual void failureRaised(FailureNumber /*number*/, Step /*step*/, Trap /*trap*/,
                               bool /*trapped*/) {}
    virtual void runEnded(RunEnding /*ending*/, int /*exitStatus*/) {}
};

}  // namespace greldock
