#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/host_environment.h"
#include "support/fault_plan.h"

namespace greldock {

// Wraps an environment and counts and fails its calls through the fault plan
// of the test's host files, so that one sweep reaches both.
class FaultyEnvironment final : public HostEnvironment {
  public:
    FaultyEnvironment(HostEnvironment& real, FaultPlan& plan) : real_(real), plan_(plan) {}

    // Called before every call with its kind and its number among calls of that kind.
    void observeCalls(std::function<void(HostCall, int)> observer) {
        observer_ = std::move(observer);
    }

    std::optional<std::string> workingDirectory() override;
    HostResult listEnvironment(const std::string& prefix, Variables& found) override;
    std::optional<std::string> variable(const std::string& name) override;

  private:
    const FaultPlan::Fault* nextCall(HostCall kind);

    HostEnvironment& real_;
    FaultPlan& plan_;
    std::function<void(HostCall, int)> observer_;
};

}  // namespace greldock
