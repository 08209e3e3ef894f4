#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "platform/host_files.h"
#include "real_host.h"
#include "support/tree_files.h"

namespace greldock::fuzzing {

// The real host files, seen by a run whose drive C: and working directory are
// one scratch directory, whatever the fuzzing process's own environment holds.
// It also counts the bytes each descriptor has delivered, so that a harness can
// tell how far a reader has got into its file.
class DriveFiles final : public testing::TreeFiles {
  public:
    explicit DriveFiles(const std::string& driveC) : TreeFiles(host(), driveC) {}

    HostResult openForReading(const std::string& path) override {
        return counted(TreeFiles::openForReading(path));
    }
    HostResult openForWriting(const std::string& path) override {
        return counted(TreeFiles::openForWriting(path));
    }
    HostResult create(const std::string& path) override { return counted(TreeFiles::create(path)); }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        HostResult result = TreeFiles::read(descriptor, buffer, size);
        if (result.ok())
            bytesRead_[descriptor] += static_cast<std::size_t>(result.value);
        return result;
    }
    HostResult close(int descriptor) override {
        bytesRead_.erase(descriptor);
        return TreeFiles::close(descriptor);
    }

    // Bytes the host has delivered on an open descriptor so far.
    std::size_t bytesRead(int descriptor) const {
        auto found = bytesRead_.find(descriptor);
        return found == bytesRead_.end() ? 0 : found->second;
    }

  private:
    static testing::RealFiles& host() {
        static testing::RealFiles posix;
        return posix;
    }
    HostResult counted(HostResult opened) {
        if (opened.ok())
            bytesRead_[static_cast<int>(opened.value)] = 0;
        return opened;
    }

    std::map<int, std::size_t> bytesRead_;
};

}  // namespace greldock::fuzzing
