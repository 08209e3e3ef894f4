/*
 * Relays file calls to another HostFiles object and passes its results back as they are. A derived
 * class overrides the calls it wants to change and reaches the wrapped object through host().
 * Descriptors are the wrapped object's own, so one opened here can be handed to the later calls
 * without translation.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// Host files that hand every call to other host files unchanged, so that a
// wrapper overrides only the calls it changes.
class ForwardingFiles : public HostFiles {
  public:
    // Only a reference is kept: the wrapped object must outlive this one, and its owner still
    // destroys it.
    explicit ForwardingFiles(HostFiles& host) : host_(host) {}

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
        return host_.openForWriting(path);
    }
    HostResult create(const std::string& path) override { return host_.create(path); }
    HostResult read(int descriptor, void* buffer, std::size_t size) override {
        return host_.read(descriptor, buffer, size);
    }
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        return host_.write(descriptor, buffer, size);
    }
    HostResult truncate(int descriptor) override { return host_.truncate(descriptor); }
    HostResult close(int descriptor) override { return host_.close(descriptor); }
    void setLockDeadline(std::chrono::steady_clock::time_point deadline) override {
        host_.setLockDeadline(deadline);
    }
    // This and commitReplacement have default bodies in HostFiles that refuse with ENOTSUP.
    // Without these two overrides the code would still compile, but a wrapper would refuse
    // replacements that its host can make.
    HostResult openReplacement(int descriptor, const std::string& path) override {
        return host_.openReplacement(descriptor, path);
    }
    HostResult commitReplacement(int replacement, const std::string& path) override {
        return host_.commitReplacement(replacement, path);
    }

  protected:
    // An override calls this to pass its work on; calling its own method of the same name would
    // recurse.
    HostFiles& host() { return host_; }

  private:
    HostFiles& host_;
};

}  // namespace greldock
