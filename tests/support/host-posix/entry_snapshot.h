#pragma once

// A snapshot of a scratch tree, to prove that nothing on disk changed: every
// entry with its mode, size, modification and change times, and a file's bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace greldock::testing {

// What a tree holds, down to the modification and change times of every entry.
struct TreeEntry {
    unsigned mode;
    long long size;
    long long modified;
    long long changed;
    std::string content;
    bool operator==(const TreeEntry&) const = default;
};
// Every entry of a tree, the top among them, by its host path.
using TreeSnapshot = std::map<std::string, TreeEntry>;

// A test that finds a tree changed names the entries, not their bytes.
inline void PrintTo(const TreeEntry& entry, std::ostream* out) {
    *out << "(" << entry.content.size() << " bytes, mode " << entry.mode << ")";
}

inline TreeSnapshot snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    TreeSnapshot entries;
    std::vector<std::string> paths = {root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        paths.push_back(entry.path().string());
    }
    for (const std::string& path : paths) {
        struct stat status {};
        lstat(path.c_str(), &status);
        TreeEntry state{status.st_mode, static_cast<long long>(status.st_size),
                        status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec,
                        status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec, ""};
        if (S_ISREG(status.st_mode)) {
            int descriptor = open(path.c_str(), O_RDONLY);
            std::array<char, 4096> chunk;
            ssize_t got;
            while (descriptor >= 0 && (got = read(descriptor, chunk.data(), chunk.size())) > 0) {
                state.content.append(chunk.data(), static_cast<std::size_t>(got));
            }
            if (descriptor >= 0)
                close(descriptor);
        }
        entries[path] = state;
    }
    return entries;
}

}  // namespace greldock::testing
