#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// A file the run created or opened for writing, as it stands in memory.
struct OverlayFile {
    std::string hostPath;
    std::string content;
    bool existedOnHost = false;
    FileIdentity identity;
};

// The host files seen through a layer that keeps every change in memory: look-ups
// and reads go to the host, while a create, a write, a cut and the close of a
// file being written never reach it. A file created or written here is seen by
// the later look-ups and opens of the same run as the host would show it.
//
// An open for writing of an existing host file is tried on the host and closed
// again at once, without a byte written, so that the host's own refusal (no
// access, a read-only file system) is the answer the run gets.
class OverlayFiles final : public HostFiles {
  public:
    explicit OverlayFiles(HostFiles& host) : host_(host) {}
    OverlayFiles(const OverlayFiles&) = delete;
    OverlayFiles& operator=(const OverlayFiles&) = delete;
    ~OverlayFiles() override;

    // Every file created or opened for writing, in the order of its first open.
    std::vector<const OverlayFile*> writtenFiles() const;
    // What a host file holds now, read from the host; nothing when it cannot be read.
    std::optional<std::string> hostContent(const std::string& hostPath);

    std::optional<std::string> environment(const std::string& name) override;
    std::optional<std::string> workingDirectory() override;
    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    // A dry run takes no lock and replaces no file: these are refused, so that
    // nothing of them can reach the host.
    HostResult lockDirectory(const std::string& path) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;

  private:
    // An open descriptor of this layer: a host descriptor for reading a host
    // file, or a position in a file held in memory.
    struct Handle {
        int hostDescriptor = -1;
        OverlayFile* file = nullptr;
        std::size_t position = 0;
        bool writable = false;
    };

    OverlayFile* heldFile(const std::string& path);
    OverlayFile& hold(const std::string& path, bool existedOnHost, FileIdentity identity);
    HostResult newHandle(Handle handle);
    Handle* findHandle(int descriptor);

    HostFiles& host_;
    std::map<std::string, OverlayFile> files_;  // by host path
    std::vector<std::string> order_;            // host paths in the order of first open
    std::map<int, Handle> handles_;
    int nextDescriptor_ = 3;
    ino_t nextInode_ = 1;
};

}  // namespace greldock
