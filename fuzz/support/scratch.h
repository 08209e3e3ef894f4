#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace greldock::fuzzing {

// Stops the fuzzer with a message when a rule the harness checks is broken;
// libFuzzer keeps the input that did it.
void require(bool holds, const char* rule);

// One scratch directory for the whole fuzzing process, below TMPDIR, removed
// at exit.
const std::string& scratchDirectory();

// Host path helpers; each stops the fuzzer if the host refuses.
void writeHostFile(const std::string& path, std::string_view bytes, unsigned mode = 0644);
std::string readHostFile(const std::string& path);
void makeHostDirectory(const std::string& path);
// Removes everything below a directory, which stays.
void emptyHostDirectory(const std::string& path);

// What a tree holds: every entry by its path below the top, looked at without
// following links, with its permission bits and, for a regular file, its
// bytes or, for a link, where it leads. Nothing else is read, so a FIFO or a
// device in the tree never blocks the look.
struct TreeEntry {
    bool isDirectory = false;
    bool isRegular = false;
    bool isLink = false;
    std::string bytes;
    unsigned mode = 0;
    bool operator==(const TreeEntry&) const = default;
};
using TreeSnapshot = std::map<std::string, TreeEntry>;
TreeSnapshot snapshotTree(const std::string& top);

// The lowest descriptor the process would get next; a leak moves it up.
int nextFreeDescriptor();

// Splits fuzz input into pieces at a marker; a missing marker leaves one piece.
std::vector<std::string_view> splitInput(std::string_view input, std::string_view marker);

}  // namespace greldock::fuzzing
