// The scratch helpers that the harnesses built for Windows use, beside
// scratch.cpp: plain files in a scratch tree, without POSIX modes or links.
// The harnesses that look at modes, links and descriptors stay POSIX only.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "scratch.h"

namespace greldock::fuzzing {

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
