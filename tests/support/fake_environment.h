#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock::testing {

// An environment of the test's own choosing, in the order it holds its
// variables, whatever the test process's own environment holds. Host files and
// the check's questions that stand for one host read the same one.
class FakeEnvironment {
  public:
    using Variables = std::vector<std::pair<std::string, std::string>>;

    FakeEnvironment() = default;
    explicit FakeEnvironment(Variables variables) : variables_(std::move(variables)) {}

    std::optional<std::string> value(const std::string& name) const {
        for (const auto& [key, value] : variables_) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }
    HostResult list(const std::string& prefix, Variables& found) const {
        found.clear();
        for (const auto& variable : variables_) {
            if (variable.first.starts_with(prefix))
                found.push_back(variable);
        }
        return HostResult::success();
    }
    Variables& variables() { return variables_; }

  private:
    Variables variables_;
};

}  // namespace greldock::testing
