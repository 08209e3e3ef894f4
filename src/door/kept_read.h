#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// A file KeptRead holds for a second reader.
struct KeptFile {
    std::string path;
    int descriptor = -1;
    std::string bytes;         // read by the first reader, from the start
    std::size_t position = 0;  // of the second reader in bytes
    bool firstClosed = false;  // the first reader is done
    bool reopened = false;     // the second reader has it
    bool tooLong = false;      // read further than is kept
    std::optional<HostEntry> entry;
};

// The host files with one file read once for two readers. The first file
// opened for reading after keepNextRead() stays open past its first close,
// with the bytes read of it; the next open of the same host path for reading
// is given that descriptor again, reads those bytes from memory and then goes
// on reading the host file where they end. greldock-door reads the
// configuration for bbsPath so, and the run it starts reads the same bytes
// without the host: the file is read once, and the node and the run agree on
// bbsPath even if the file changes in between.
class KeptRead final : public HostFiles {
  public:
    explicit KeptRead(HostFiles& host) : host_(host) {}
    ~KeptRead() override { release(); }
    KeptRead(const KeptRead&) = delete;
    KeptRead& operator=(const KeptRead&) = delete;

    void keepNextRead() { keeping_ = true; }
    // Keeps nothing more, and closes a file kept and not opened again, so that
    // the next open of it goes to the host.
    void release();

    std::optional<std::string> workingDirectory() override { return host_.workingDirectory(); }
    HostResult inspect(const std::string& path, HostEntry& entry) override {
        return host_.inspect(path, entry);
    }
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return host_.listDirectory(path, names);
    }
    HostResult findEntry(const std::string& path) override { return host_.findEntry(path); }
    HostResult checkListable(const std::string& path) override { return host_.checkListable(path); }
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override {
        return host_.openForWriting(path);
    }
    HostResult create(const std::string& path) override { return host_.create(path); }
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override {
        return host_.write(descriptor, buffer, size);
    }
    HostResult truncate(int descriptor) override { return host_.truncate(descriptor); }
    HostResult close(int descriptor) override;
    HostResult listEnvironment(const std::string& prefix,
                               std::vector<std::pair<std::string, std::string>>& found) override {
        return host_.listEnvironment(prefix, found);
    }

  private:
    bool isKept(int descriptor) const { return kept_ && kept_->descriptor == descriptor; }

    HostFiles& host_;
    bool keeping_ = false;
    std::optional<KeptFile> kept_;
};

}  // namespace greldock
