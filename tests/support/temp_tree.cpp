#include "support/temp_tree.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/drive_table.h"
#include "platform/host_path.h"

namespace greldock::testing {

namespace fs = std::filesystem;

TempTree::TempTree(const std::string& prefix) {
    // The process id and a count make the name the process's own; a name
    // taken by a tree left over from an earlier process is passed over.
    static unsigned made = 0;
    const fs::path temporary = fs::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate =
            temporary / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::error_code failed;
        if (fs::create_directory(candidate, failed)) {
            // The tree is the test's alone, as mkdtemp would make it.
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, failed);
            root_ = candidate.string();
            return;
        }
        if (failed)
            throw std::runtime_error("cannot make " + candidate.string() + ": " + failed.message());
    }
    throw std::runtime_error("no free name for a scratch tree");
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Tests take write bits away; give them back so that everything can go.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
}

std::string TempTree::path(const std::string& relative) const {
    // The names of a relative path are written with '/' in the tests.
    std::string names = relative;
    for (char& c : names)
        if (c == '/')
            c = hostSeparator;
    return joinHostPath(root_, names);
}

void TempTree::makeDirectory(const std::string& relative) const {
    fs::create_directories(path(relative));
}

void TempTree::writeFile(const std::string& relative, const std::string& bytes) const {
    fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + relative);
}

std::string TempTree::readFile(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + relative);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempTree::exists(const std::string& relative) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path(relative), ignored));
}

std::vector<std::string> TempTree::listAll() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        // With '/' between names on every host, as the tests spell them.
        names.push_back(fs::relative(entry.path(), root_).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace greldock::testing
