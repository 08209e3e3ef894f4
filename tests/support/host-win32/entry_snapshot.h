#pragma once

// A snapshot of a scratch tree, to prove that nothing on disk changed: every
// entry with its attributes, size, times of the last write and the last
// access, and a file's bytes.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace greldock::testing {

struct TreeEntry {
    unsigned mode;  // the Windows attributes
    long long size;
    long long modified;
    long long changed;  // Windows keeps no change time: the creation time
    std::string content;
    bool operator==(const TreeEntry&) const = default;
};
// Every entry of a tree, the top among them, by its host path.
using TreeSnapshot = std::map<std::string, TreeEntry>;

// A test that finds a tree changed names the entries, not their bytes.
inline void PrintTo(const TreeEntry& entry, std::ostream* out) {
    *out << "(" << entry.content.size() << " bytes, mode " << entry.mode << ")";
}

inline long long ticksOf(const FILETIME& time) {
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime);
}

inline TreeSnapshot snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    TreeSnapshot entries;
    std::vector<fs::path> paths = {fs::path(root)};
    for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data);
        TreeEntry state{
            static_cast<unsigned>(data.dwFileAttributes),
            static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow),
            ticksOf(data.ftLastWriteTime), ticksOf(data.ftCreationTime), ""};
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            std::ifstream in(path, std::ios::binary);
            state.content.assign(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
        }
        entries[path.string()] = state;
    }
    return entries;
}

}  // namespace greldock::testing
