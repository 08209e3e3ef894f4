// The scratch helpers that the harnesses built for Windows use, beside
// scratch.cpp: plain files in a scratch tree, without POSIX modes or links.
// The harnesses that look at modes, links and descriptors stay POSIX only.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "scratch.h"
#include "support/temp_tree.h"

namespace greldock::fuzzing {

void require(bool holds, const char* rule) {
    if (holds)
        return;
    std::fprintf(stderr, "\n*** rule broken: %s\n", rule);
    std::abort();
}

const std::string& scratchDirectory() {
    static const testing::TempTree scratch("greldock-fuzz");
    return scratch.root();
}

void emptyHostDirectory(const std::string& path) {
    std::error_code ignored;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
        entries.push_back(entry.path());
    for (const auto& entry : entries) std::filesystem::remove_all(entry, ignored);
}

// Windows files have no mode bits: the mode is not kept.
void writeHostFile(const std::string& path, std::string_view bytes, unsigned /*mode*/) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    require(static_cast<bool>(out), "a scratch file can be written");
}

std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    require(static_cast<bool>(in), "a scratch file can be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void makeHostDirectory(const std::string& path) {
    std::error_code failed;
    require(std::filesystem::create_directory(path, failed), "a scratch directory can be made");
}

}  // namespace greldock::fuzzing
