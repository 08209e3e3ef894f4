#pragma once

#include <optional>
#include <string>
#include <utility>

namespace greldock {

// The end of a step that either succeeds or stops for a reason told to the
// user as it stands: no problem, or a problem with its reason. It reads as
// true when there is one, so that "if (Problem problem = step())" handles it.
class [[nodiscard]] Problem {
  public:
    Problem() = default;
    explicit Problem(std::string reason) : reason_(std::move(reason)) {}

    explicit operator bool() const { return reason_.has_value(); }
    // Only of a problem there is.
    const std::string& reason() const { return *reason_; }

  private:
    std::optional<std::string> reason_;
};

}  // namespace greldock
