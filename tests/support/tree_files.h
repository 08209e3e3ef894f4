#pragma once

#include <optional>
#include <string>

#include "check/host_questions.h"
#include "platform/forwarding_files.h"
#include "platform/shared_directory.h"
#include "real_host.h"

namespace greldock::testing {

// The real host files, seen by a run whose drive C: and working directory are
// one scratch directory, whatever the test process's own environment holds;
// every other file call goes to the real host unchanged.
// The fuzzers' drive files build on it.
class TreeFiles : public ForwardingFiles, public SharedDirectory, public HostQuestions {
  public:
    TreeFiles(RealFiles& real, std::string driveC)
        : ForwardingFiles(real), driveC_(std::move(driveC)) {}

    std::optional<std::string> environment(const std::string& name) override {
        if (name == "GRELDOCK_DRIVE_C")
            return driveC_;
        return std::nullopt;
    }
    std::optional<std::string> workingDirectory() override { return driveC_; }
    HostResult lockDirectory(const std::string& path,
                             std::chrono::steady_clock::time_point deadline) override {
        return directories_.lockDirectory(path, deadline);
    }
    HostResult createTemporary(const std::string& directory, std::string& path) override {
        return directories_.createTemporary(directory, path);
    }
    HostResult matchAccess(int descriptor, const std::string& model) override {
        return directories_.matchAccess(descriptor, model);
    }
    HostResult openForAppending(const std::string& path) override {
        return directories_.openForAppending(path);
    }
    HostResult rename(const std::string& from, const std::string& to) override {
        return directories_.rename(from, to);
    }
    HostResult remove(const std::string& path) override { return directories_.remove(path); }
    HostResult processExists(long process) override { return directories_.processExists(process); }
    std::optional<std::string> lockAwaitedByHolder(const std::string& directory) override {
        return directories_.lockAwaitedByHolder(directory);
    }

    HostResult describePath(const std::string& path, HostFileFacts& facts) override {
        return questions_.describePath(path, facts);
    }
    HostResult checkAccess(const std::string& path, int mode) override {
        return questions_.checkAccess(path, mode);
    }
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override {
        return questions_.describeFileSystem(path, facts);
    }
    HostResult resolveLinks(const std::string& path, std::string& resolved) override {
        return questions_.resolveLinks(path, resolved);
    }
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override {
        return questions_.openWithoutWaiting(path, forWriting);
    }
    HostResult openRefusal(const std::string& path, bool forWriting,
                           OpenRefusal& refusal) override {
        return questions_.openRefusal(path, forWriting, refusal);
    }
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override {
        return questions_.lockHolders(path, processes);
    }
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        found.clear();
        if (std::string("GRELDOCK_DRIVE_C").starts_with(prefix))
            found.emplace_back("GRELDOCK_DRIVE_C", driveC_);
        return HostResult::success();
    }

  private:
    RealSharedDirectory directories_;
    RealQuestions questions_;
    std::string driveC_;
};

}  // namespace greldock::testing
