#pragma once

#include <optional>
#include <string>

#include "platform/host_error.h"
#include "platform/host_files.h"

namespace greldock {

// The host files as greldock-door's run sees them: every call goes to the host
// unchanged, and an open for writing that gave up because another process kept
// its file locked past the deadline is remembered, so that the node can name
// the file whose lock stayed held.
class LockWatch final : public HostFiles {
  public:
    explicit LockWatch(HostFiles& host) : host_(host) {}

    // The host path of the first file whose lock stayed held, if any.
    const std::optional<std::string>& lockStillHeld() const { return lockStillHeld_; }

    std::optional<std::string> workingDirectory() override { return host_.workingDirectory(); }
    HostResult inspect(const std::string& path, HostEntry& entry) override {
        return host_.inspect(path, entry);
    }
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return host_.listDirectory(path, names);
    }
    HostResult findEntry(const std::string& path) override { return host_.findEntry(path); }
    HostResult checkListable(const std::string& path) override { return host_.checkListable(path); }
    HostResult describe(int descriptor, HostEntry& entry) override {
        return host_.describe(descriptor, entry);
    }
    HostResult openForReading(const std::string& path) override {
        return host_.openForReading(path);
    }
    HostResult openForWriting(const std::string& path) override {
        return watched(path, host_.openForWriting(path));
    }
    HostResult create(const std::string& path) override {
        return watched(path, host_.create(path));
    }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        return host_.read(descriptor, buffer, size);
    }
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        return host_.write(descriptor, buffer, size);
    }
    HostResult truncate(int descriptor) override { return host_.truncate(descriptor); }
    HostResult close(int descriptor) override { return host_.close(descriptor); }
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        return host_.listEnvironment(prefix, found);
    }

  private:
    HostResult watched(const std::string& path, HostResult opened) {
        if (!opened.ok() && isLockHeld(opened.error) && !lockStillHeld_)
            lockStillHeld_ = path;
        return opened;
    }

    HostFiles& host_;
    std::optional<std::string> lockStillHeld_;
};

}  // namespace greldock
