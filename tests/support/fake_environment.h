#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_environment.h"

namespace greldock::testing {

// An environment and a working directory of the test's own choosing, in the
// order it holds its variables, whatever the test process's own environment
// holds; a working directory of nothing is one the host cannot give.
class FakeEnvironment final : public HostEnvironment {
  public:
    FakeEnvironment() = default;
    FakeEnvironment(Variables variables, std::optional<std::string> workingDirectory)
        : variables_(std::move(variables)), working_(std::move(workingDirectory)) {}

    std::optional<std::string> workingDirectory() override { return working_; }
    HostResult listEnvironment(const std::string& prefix, Variables& found) override {
        found.clear();
        for (const auto& variable : variables_) {
            if (variable.first.starts_with(prefix))
                found.push_back(variable);
        }
        return HostResult::success();
    }
    std::optional<std::string> variable(const std::string& name) override {
        for (const auto& [key, value] : variables_) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }
    Variables& variables() { return variables_; }

  private:
    Variables variables_;
    std::optional<std::string> working_;
};

}  // namespace greldock::testing
