#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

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
    HostResult openRefusal(const std::string& path, bool forWriting, OpenRefusal& refusal) override;
    // Windows can tell whether a file is locked only by trying to lock it.
    HostResult lockHolders(const std::string& /*path*/, std::vector<long>& processes) override {
        processes.clear();
        return HostResult::failure(ENOSYS);
    }
};

}  // namespace greldock
