/*
 * Declares the HostQuestions overrides that ask the running system itself. Each one reports
 * success or failure through its HostResult, and those with more to tell also fill a reference
 * that the caller supplies. The class adds no data members of its own.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/host_questions.h"

namespace greldock {

// The real host's answers, through POSIX calls.
class PosixQuestions final : public HostQuestions {
  public:
    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override;
    HostResult openRefusal(const std::string& path, bool forWriting, OpenRefusal& refusal) override;
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override;
};

}  // namespace greldock
