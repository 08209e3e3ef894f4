#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "real_host.h"
#include "support/tree_files.h"

namespace greldock::testing {

// The real host files under an environment and a working directory of the
// test's own choosing; a working directory of nothing is one the host cannot give.
class EnvironmentFiles final : public TreeFiles {
  public:
    EnvironmentFiles(RealFiles& real, std::vector<std::pair<std::string, std::string>> variables,
                     std::optional<std::string> workingDirectory)
        : TreeFiles(real, ""),
          variables_(std::move(variables)),
          working_(std::move(workingDirectory)) {}

    std::optional<std::string> environment(const std::string& name) override {
        for (const auto& [key, value] : variables_) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }
    std::optional<std::string> workingDirectory() override { return working_; }
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        found.clear();
        for (const auto& variable : variables_) {
            if (variable.first.starts_with(prefix))
                found.push_back(variable);
        }
        return HostResult::success();
    }

  private:
    std::vector<std::pair<std::string, std::string>> variables_;
    std::optional<std::string> working_;
};

}  // namespace greldock::testing
