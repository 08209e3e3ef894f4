#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forwarding_files.h"
#include "support/fake_environment.h"

namespace greldock::testing {

// Host files under an environment and a working directory of the test's own
// choosing; a working directory of nothing is one the host cannot give. Every
// other call goes to the wrapped files unchanged.
class EnvironmentFiles : public ForwardingFiles {
  public:
    EnvironmentFiles(HostFiles& real, FakeEnvironment::Variables variables,
                     std::optional<std::string> workingDirectory)
        : ForwardingFiles(real),
          environment_(std::move(variables)),
          working_(std::move(workingDirectory)) {}

    // The environment these files list, for the check's questions of the same host.
    const FakeEnvironment& environment() const { return environment_; }

    std::optional<std::string> workingDirectory() override { return working_; }
    HostResult listEnvironment(const std::string& prefix,
                               FakeEnvironment::Variables& found) override {
        return environment_.list(prefix, found);
    }

  private:
    FakeEnvironment environment_;
    std::optional<std::string> working_;
};

// The real host files, seen by a run whose drive C: and working directory are
// one scratch directory, whatever the test process's own environment holds.
// The fuzzers' drive files build on it.
class TreeFiles : public EnvironmentFiles {
  public:
    TreeFiles(HostFiles& real, const std::string& driveC)
        : EnvironmentFiles(real, {{"GRELDOCK_DRIVE_C", driveC}}, driveC) {}
};

}  // namespace greldock::testing
