#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/host_files.h"
#include "support/fault_plan.h"

namespace greldock {

// Wraps other host files and counts every call by kind in a fault plan, which
// fails the calls it was told to. Tests use it to fail each call in turn. The
// plan is its own unless it is given one that the wrappers of the test's other
// interfaces (FaultyEnvironment, FaultyDirectory, FaultyQuestions) count in too.
class FaultyFiles final : public HostFiles {
  public:
    explicit FaultyFiles(HostFiles& real) : real_(real), plan_(ownPlan_) {}
    FaultyFiles(HostFiles& real, FaultPlan& plan) : real_(real), plan_(plan) {}
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    FaultPlan& plan() { return plan_; }
    template <typename Kind>
    requires std::is_enum_v<Kind>
    void failCall(Kind kind, int nth, int error) { plan_.failCall(kind, nth, error); }
    void shortenWrite(int nth, std::size_t bytesWritten) { plan_.shortenWrite(nth, bytesWritten); }
    void clearFaults() { plan_.clearFaults(); }
    template <typename Kind>
    requires std::is_enum_v<Kind>
    int callCount(Kind kind) const { return plan_.callCount(kind); }
    void resetCounts() { plan_.resetCounts(); }
    int openDescriptors() const { return plan_.openDescriptors(); }
    // Called before every call with its kind, its number among calls of that
    // kind, and the descriptor it works on (-1 for calls that take a path).
    void observeCalls(std::function<void(HostCall, int, int)> observer) {
        observer_ = std::move(observer);
    }
    // Bytes the host has delivered through read, on every descriptor together.
    std::size_t bytesRead() const { return bytesRead_; }

    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult findEntry(const std::string& path) override;
    HostResult checkListable(const std::string& path) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    HostResult openReplacement(int descriptor, const std::string& path) override;
    HostResult commitReplacement(int replacement, const std::string& path) override;
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        real_.setLockDeadline(deadline);
    }

  private:
    const FaultPlan::Fault* nextCall(HostCall kind, int descriptor = -1);

    HostFiles& real_;
    FaultPlan ownPlan_;
    FaultPlan& plan_;
    std::size_t bytesRead_ = 0;
    std::function<void(HostCall, int, int)> observer_;
};

}  // namespace greldock
