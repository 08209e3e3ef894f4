#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/host_questions.h"
#include "support/fault_plan.h"

namespace greldock {

// Wraps the check's questions and counts and fails them through the fault
// plan of the test's host files, so that one sweep reaches both.
class FaultyQuestions final : public HostQuestions {
  public:
    FaultyQuestions(HostQuestions& real, FaultPlan& plan) : real_(real), plan_(plan) {}

    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override;
    HostResult openRefusal(const std::string& path, bool forWriting, OpenRefusal& refusal) override;
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override;

  private:
    HostQuestions& real_;
    FaultPlan& plan_;
};

}  // namespace greldock
