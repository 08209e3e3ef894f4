/*
 * Answers the check's questions from the real host, except that environment variables come from
 * the test's FakeEnvironment. Each other method forwards its arguments and result unchanged to a
 * RealQuestions object held inside, so paths must be ones that exist on the host.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/host_questions.h"
#include "real_questions.h"
#include "support/fake_environment.h"

namespace greldock::testing {

// The real host's answers to the check's questions, but for the environment,
// which is that of the test's host files (EnvironmentFiles, TreeFiles).
class TreeQuestions final : public HostQuestions {
  public:
    explicit TreeQuestions(const FakeEnvironment& environment) : environment_(environment) {}

    // Looks the name up anew on each call and does not fall back to the real environment, so a
    // variable set on the developer's machine cannot change a result.
    std::optional<std::string> environment(const std::string& name) override {
        return environment_.value(name);
    }
    HostResult describePath(const std::string& path, HostFileFacts& facts) override {
        return real_.describePath(path, facts);
    }
    HostResult checkAccess(const std::string& path, int mode) override {
        return real_.checkAccess(path, mode);
    }
    HostResult describeFileSystem(const std::string& path, HostFileSystemFacts& facts) override {
        return real_.describeFileSystem(path, facts);
    }
    HostResult resolveLinks(const std::string& path, std::string& resolved) override {
        return real_.resolveLinks(path, resolved);
    }
    HostResult openWithoutWaiting(const std::string& path, bool forWriting) override {
        return real_.openWithoutWaiting(path, forWriting);
    }
    HostResult openRefusal(const std::string& path, bool forWriting,
                           OpenRefusal& refusal) override {
        return real_.openRefusal(path, forWriting, refusal);
    }
    HostResult lockHolders(const std::string& path, std::vector<long>& processes) override {
        return real_.lockHolders(path, processes);
    }

  private:
    // Held by reference: the environment must outlive this object.
    const FakeEnvironment& environment_;
    RealQuestions real_;
};

}  // namespace greldock::testing
