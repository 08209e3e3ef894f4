#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "failure/failure.h"
#include "run/exit_status.h"

namespace greldock {

// The exits a failure can be handed to; the stage under way decides which.
enum class Trap { None, ConfigTrap, DropFileTrap, TemplateTrap };

// The failure model's state for one run: the trap in force, whether an exit is
// already running, whether failures still reach a trap at all, and how the run
// will end.
class TrapState {
  public:
    void setTrap(Trap trap) {
        trap_ = trap;
        currentFailure_ = 0;
    }
    Trap trapInForce() const { return trap_; }

    // Whether a failure now runs the exit of the trap in force.
    bool dispatches() const { return dispatchEnabled_ && trap_ != Trap::None && !inTrapExit_; }
    void enterTrapExit() { inTrapExit_ = true; }
    void disableDispatch() { dispatchEnabled_ = false; }
    bool dispatchEnabled() const { return dispatchEnabled_; }

    void recordFailure(FailureNumber number) {
        currentFailure_ = static_cast<std::uint8_t>(number);
    }
    void clearFailure() { currentFailure_ = 0; }
    std::uint8_t currentFailure() const { return currentFailure_; }

    // A failure no trap takes ends the run with greldock's one other status.
    void setUntrappedExitStatus() { exitStatus_ = greldockUntrappedStatus; }
    std::uint8_t exitStatus() const { return exitStatus_; }

  private:
    Trap trap_ = Trap::None;
    bool inTrapExit_ = false;
    bool dispatchEnabled_ = true;
    std::uint8_t currentFailure_ = 0;
    std::uint8_t exitStatus_ = greldockEndStatus;
};

// The name a trap goes by in reports: "ConfigTrap", or "no trap".
std::string_view trapName(Trap trap);

}  // namespace greldock
