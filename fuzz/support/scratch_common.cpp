// The scratch helpers that every host shares, beside each host's own
// (scratch.cpp, scratch_win32.cpp).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "scratch.h"
#include "support/temp_tree.h"

namespace greldock::fuzzing {

void require(bool holds, const char* rule) {
    if (holds)
        return;
    std::fprintf(stderr, "\n*** rule broken: %s\n", rule);
    // abort skips static destructors, so the scratch directory is left behind after a broken rule.
    std::abort();
}

const std::string& scratchDirectory() {
    // Made on the first call and shared by later ones.
    static const testing::TempTree scratch("greldock-fuzz");
    return scratch.root();
}

void emptyHostDirectory(const std::string& path) {
    std::error_code ignored;
    // The paths are gathered first because removing entries during a directory iteration leaves it
    // unspecified whether the iterator still reports them.
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
        entries.push_back(entry.path());
    for (const auto& entry : entries) std::filesystem::remove_all(entry, ignored);
}

}  // namespace greldock::fuzzing
