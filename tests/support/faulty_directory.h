#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/shared_directory.h"
#include "support/fault_plan.h"

namespace greldock {

// Wraps a shared directory and counts and fails its calls through the fault
// plan of the test's host files, so that one sweep reaches both.
class FaultyDirectory final : public SharedDirectory {
  public:
    FaultyDirectory(SharedDirectory& real, FaultPlan& plan) : real_(real), plan_(plan) {}

    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult matchAccess(int descriptor, const std::string& model) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;
    HostResult processExists(long process) override;
    std::optional<std::string> lockAwaitedByHolder(const std::string& directory) override {
        return real_.lockAwaitedByHolder(directory);
    }

  private:
    SharedDirectory& real_;
    FaultPlan& plan_;
};

}  // namespace greldock
