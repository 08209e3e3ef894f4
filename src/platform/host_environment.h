#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// What the process was started with besides its files: its working directory
// and its environment. Counted and failed by tests as the host files' calls
// are (HostCall::WorkingDirectory, HostCall::ListEnvironment, HostCall::ReadVariable).
class HostEnvironment {
  public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    virtual ~HostEnvironment() = default;

    // Nothing when the host cannot give it.
    virtual std::optional<std::string> workingDirectory() = 0;
    // Every environment variable whose name begins with a prefix, in the order
    // the environment holds them.
    virtual HostResult listEnvironment(const std::string& prefix, Variables& found) = 0;
    // One environment variable's value; nothing when it is not set.
    virtual std::optional<std::string> variable(const std::string& name) = 0;
};

// The environment of the process the program runs in, for the programs' main
// functions, which name no host.
std::unique_ptr<HostEnvironment> nativeEnvironment();

}  // namespace greldock
