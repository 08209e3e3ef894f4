#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock::testing {

// The real host files under an environment and a working directory of the
// test's own choosing; a working directory of nothing is one the host cannot give.
class EnvironmentFiles final : public HostFiles {
  public:
    EnvironmentFiles(HostFiles& real, std::vector<std::pair<std::string, std::string>> variables,
                     std::optional<std::string> workingDirectory)
        : real_(real), variables_(std::move(variables)), working_(std::move(workingDirectory)) {}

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
    HostResult inspect(const std::string& path, HostEntry& entry) override {
        return real_.inspect(path, entry);
    }
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return real_.listDirectory(path, names);
    }
    HostResult openForReading(const std::string& path) override {
        return real_.openForReading(path);
    }
    HostResult openForWriting(const std::string& path) override {
        return real_.openForWriting(path);
    }
    HostResult create(const std::string& path) override { return real_.create(path); }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        return real_.read(descriptor, buffer, size);
    }
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        return real_.write(descriptor, buffer, size);
    }
    HostResult truncate(int descriptor) override { return real_.truncate(descriptor); }
    HostResult close(int descriptor) override { return real_.close(descriptor); }
    HostResult describe(const std::string& path, HostFileFacts& facts) override {
        return real_.describe(path, facts);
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

  private:
    HostFiles& real_;
    std::vector<std::pair<std::string, std::string>> variables_;
    std::optional<std::string> working_;
};

}  // namespace greldock::testing
