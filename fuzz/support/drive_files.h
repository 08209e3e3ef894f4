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
    HostResult lockDirectory(const std::string& path) override {
        return real_.lockDirectory(path);
    }
    HostResult createTemporary(const std::string& directory, std::string& path) override {
        return counted(real_.createTemporary(directory, path));
    }
    HostResult openForAppending(const std::string& path) override {
        return counted(real_.openForAppending(path));
    }
    HostResult rename(const std::string& from, const std::string& to) override {
        return real_.rename(from, to);
    }
    HostResult remove(const std::string& path) override { return real_.remove(path); }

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
