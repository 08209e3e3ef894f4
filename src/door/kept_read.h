#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forwarding_files.h"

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
class KeptRead final : public ForwardingFiles {
  public:
    using ForwardingFiles::ForwardingFiles;
    ~KeptRead() override { release(); }
    KeptRead(const KeptRead&) = delete;
    KeptRead& operator=(const KeptRead&) = delete;

    void keepNextRead() { keeping_ = true; }
    // Keeps nothing more, and closes a file kept and not opened again, so that
    // the next open of it goes to the host.
    void release();

    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult openForReading(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult close(int descriptor) override;

  private:
    bool isKept(int descriptor) const { return kept_ && kept_->descriptor == descriptor; }

    bool keeping_ = false;
    std::optional<KeptFile> kept_;
};

}  // namespace greldock
