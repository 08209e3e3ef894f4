#pragma once

#include <optional>
#include <string>

#include "check/host_questions.h"

namespace greldock {

// The real host's answers, through Win32 calls.
class Win32Questions final : public HostQuestions {
  public:
    HostResult describePath(const std::string& path, HostFileFacts& facts) override;
    HostResult checkAccess(const std::string& path, int mode) override;
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override;
    HostResult resolveLinks(const std::string& path, std::string& resolved) override;
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override;
    std::optional<std::string> environment(const std::string& name) override;
};

}  // namespace greldock
