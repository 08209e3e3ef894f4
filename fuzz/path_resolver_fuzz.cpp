// Fuzzes path resolution: the first byte chooses a drive table (current
// directory at a root, deep, or too deep for most relative paths), the rest is
// the DOS path text. Nothing here touches the host: resolution is pure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "platform/drive_table.h"
#include "support/scratch.h"
#include "textio/path_resolver.h"

using namespace greldock;
using namespace greldock::fuzzing;

namespace {

const std::vector<DriveTable>& driveTables() {
    static const std::vector<DriveTable> tables = {
        DriveTable::fromRoots({{'C', "/fuzz/c"}}, "/fuzz/c"),
        DriveTable::fromRoots({{'C', "/fuzz/c"}, {'D', "/fuzz/d"}}, "/fuzz/c/BBS/display"),
        // Nine names of twelve characters: 117 characters of current directory.
        DriveTable::fromRoots({{'C', "/fuzz/c"}, {'Z', "/fuzz/z"}},
                              "/fuzz/z/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/"
                              "ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK/ABCDEFGH.IJK"),
        // A working directory on no drive: the root of C: is current.
        DriveTable::fromRoots({{'A', "/fuzz/a"}, {'C', "/fuzz/c"}}, "/elsewhere"),
    };
    return tables;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// One name of a full path: an upper-case 8-plus-3 DOS name.
void checkName(std::string_view name, bool last) {
    require(!name.empty(), "a full path has no empty name");
    require(name != "." && name != "..", "a full path has no . or .. name");
    require(name.front() != '.', "no name of a full path begins with a dot");
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    require(base.size() <= 8, "a base name has at most 8 characters");
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot + 1);
        require(extension.find('.') == std::string_view::npos, "a name has at most one dot");
        require(!extension.empty() && extension.size() <= 3, "an extension has 1 to 3 characters");
    }
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        require(byte >= 32, "a full path holds no byte below 32");
        require(std::string_view("\"+,:;<=>[]|").find(c) == std::string_view::npos,
                "a full path holds no forbidden character");
        require(!(c >= 'a' && c <= 'z'), "a full path is in upper case");
        if (last)
            require(c != '*' && c != '?', "the last name holds no wildcard");
    }
}

void checkFullPath(const std::string& full, std::string_view text, const DriveTable& drives) {
    require(full.size() <= maxFullPathLength, "a full path has at most 129 characters");
    require(full.size() >= 4, "a full path names at least one file");
    char drive = text.size() >= 2 && text[1] == ':' ? upper(text[0]) : drives.currentDrive();
    require(full[0] == drive && full[1] == ':', "a full path starts with its drive and ':'");
    require(drives.exists(drive), "a full path lies on a drive that exists");
    require(isSeparator(full[2]), "a full path is absolute");
    std::size_t start = 3;
    for (std::size_t i = 3; i <= full.size(); ++i) {
        if (i < full.size() && !isSeparator(full[i]))
            continue;
        checkName(std::string_view(full).substr(start, i - start), i == full.size());
        start = i + 1;
    }
    // A full path is its own full path, whatever the current directory is.
    for (const DriveTable& other : driveTables()) {
        if (other.exists(drive))
            require(resolvePath(full, other) == full, "resolving a full path changes nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const DriveTable& drives = driveTables()[data[0] % driveTables().size()];
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string full;
    try {
        full = resolvePath(text, drives);
    } catch (const Failure& failure) {
        require(failure.number() == FailureNumber::BadFileName ||
                    failure.number() == FailureNumber::DeviceUnavailable,
                "resolution fails only with 64 or 68");
        return 0;
    }
    checkFullPath(full, text, drives);
    return 0;
}
