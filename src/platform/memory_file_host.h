#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace greldock {

// A host that holds one file, read only, in its root directory, so that the
// real channel table and field reader can read bytes held in memory. Every
// other path is missing and every change is refused.
class MemoryFileHost final : public HostFiles {
  public:
    MemoryFileHost(std::string name, std::string content)
        : name_(std::move(name)), content_(std::move(content)) {}

    // The DOS path that opens the file on a drive C: mapped to this root.
    std::string dosPath() const { return "C:\\" + name_; }

    std::optional<std::string> environment(const std::string& name) override;
    std::optional<std::string> workingDirectory() override;
    HostResult inspect(const std::string& path, HostEntry& entry) override;
    HostResult listDirectory(const std::string& path, std::vector<std::string>& names) override;
    HostResult describe(int descriptor, HostEntry& entry) override;
    HostResult openForReading(const std::string& path) override;
    HostResult openForWriting(const std::string& path) override;
    HostResult create(const std::string& path) override;
    HostResult read(int descriptor, void* buffer, std::size_t size) override;
    HostResult write(int descriptor, const void* buffer, std::size_t size) override;
    HostResult truncate(int descriptor) override;
    HostResult close(int descriptor) override;
    HostResult lockDirectory(const std::string& path) override;
    HostResult createTemporary(const std::string& directory, std::string& path) override;
    HostResult openForAppending(const std::string& path) override;
    HostResult rename(const std::string& from, const std::string& to) override;
    HostResult remove(const std::string& path) override;

  private:
    static constexpr int descriptor_ = 3;
    bool isFile(const std::string& path) const { return path == "/" + name_; }

    std::string name_;
    std::string content_;
    std::size_t position_ = 0;
    bool open_ = false;
};

}  // namespace greldock
