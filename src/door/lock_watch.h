#pragma once

#include <optional>
#include <string>

#include "platform/forwarding_files.h"
#include "platform/host_error.h"

namespace greldock {

// The host files as greldock-door's run sees them: every call goes to the host
// unchanged, and an open for writing that gave up because another process kept
// its file locked past the deadline is remembered, so that the node can name
// the file whose lock stayed held.
class LockWatch final : public ForwardingFiles {
  public:
    using ForwardingFiles::ForwardingFiles;

    // The host path of the first file whose lock stayed held, if any.
    const std::optional<std::string>& lockStillHeld() const { return lockStillHeld_; }

    HostResult openForWriting(const std::string& path) override {
        return watched(path, host().openForWriting(path));
    }
    HostResult create(const std::string& path) override {
        return watched(path, host().create(path));
    }

  private:
    HostResult watched(const std::string& path, HostResult opened) {
        if (!opened.ok() && isLockHeld(opened.error) && !lockStillHeld_)
            lockStillHeld_ = path;
        return opened;
    }

    std::optional<std::string> lockStillHeld_;
};

}  // namespace greldock
