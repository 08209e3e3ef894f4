#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace greldock::fuzzing {

// The real host files, seen by a run whose drive C: and working directory are
// one scratch directory, whatever the fuzzing process's own environment holds.
// It also counts the bytes each descriptor has delivered, so that a harness can
// tell how far a reader has got into its file.
class DriveFiles final : public HostFiles {
  public:
    explicit DriveFiles(std::string driveC) : driveC_(std::move(driveC)) {}

    std::optional<std::string> environment(const std::string& name) override {
        if (name == "GRELDOCK_DRIVE_C")
            return driveC_;
        return std::nullopt;
    }
    std::optional<std::string> workingDirectory() override { return driveC_; }
    HostResult inspect(const std::string& path, HostEntry& entry) override {
        return real_.inspect(path, entry);
    }
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return real_.listDirectory(path, names);
    }
    HostResult openForReading(const std::string& path) override {
        return counted(real_.openForReading(path));
    }
    HostResult openForWriting(const std::string& path) override {
        return counted(real_.openForWriting(path));
    }
    HostResult create(const std::string& path) override { return real_.create(path); }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        HostResult result = real_.read(descriptor, buffer, size);
        if (result.ok())
            bytesRead_[descriptor] += static_cast<std::size_t>(result.value);
        return result;
    }
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        return real_.write(descriptor, buffer, size);
    }
    HostResult truncate(int descriptor) override { return real_.truncate(descriptor); }
    HostResult close(int descriptor) override {
        bytesRead_.erase(descriptor);
        return real_.close(descriptor);
    }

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
        return counted(real_.openWithoutWaiting(path, forWriting));
    }
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        found.clear();
        if (std::string("GRELDOCK_DRIVE_C").starts_with(prefix))
            found.emplace_back("GRELDOCK_DRIVE_C", driveC_);
        return HostResult::success();
    }

    // Bytes the host has delivered on an open descriptor so far.
    std::size_t bytesRead(int descriptor) const {
        auto found = bytesRead_.find(descriptor);
        return found == bytesRead_.end() ? 0 : found->second;
    }

  private:
    HostResult counted(HostResult opened) {
        if (opened.ok())
            bytesRead_[static_cast<int>(opened.value)] = 0;
        return opened;
    }

    PosixFiles real_;
    std::string driveC_;
    std::map<int, std::size_t> bytesRead_;
};

}  // namespace greldock::fuzzing
