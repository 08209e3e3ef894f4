#pragma once

#include <string>

#include "platform/forwarding_files.h"
#include "support/fake_environment.h"

namespace greldock::testing {

// The real host files, with the environment of a run whose drive C: and
// working directory are one scratch directory, whatever the test process's
// own environment holds. The fuzzers' drive files build on it.
class TreeFiles : public ForwardingFiles {
  public:
    TreeFiles(HostFiles& real, const std::string& driveC)
        : ForwardingFiles(real), environment_({{"GRELDOCK_DRIVE_C", driveC}}, driveC) {}

    // The environment a run on these files sees.
    FakeEnvironment& environment() { return environment_; }

  private:
    FakeEnvironment environment_;
};

}  // namespace greldock::testing
