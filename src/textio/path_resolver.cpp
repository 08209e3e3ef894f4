#include "textio/path_resolver.h"

#include <optional>
#include <vector>

#include "failure/failure.h"
#include "platform/dos_name.h"

namespace greldock {

namespace {

struct PathName {
    char separator;  // the one written in front of the name
    std::string name;
};

[[noreturn]] void badFileName() {
    raiseFailure(FailureNumber::BadFileName);
}

// Adds one name as written to the names gathered so far.
void addName(std::vector<PathName>& names, char separator, std::string_view written) {
    if (written == ".")
        return;
    if (written == "..") {
        if (names.empty())
            badFileName();
        names.pop_back();
        return;
    }
    std::optional<std::string> shaped = shapeDosName(written);
    if (!shaped)
        badFileName();
    names.push_back({separator, *shaped});
}

}  // namespace

std::string resolvePath(std::string_view text, const DriveTable& drives) {
    char drive = drives.currentDrive();
    std::string_view rest = text;
    if (text.size() >= 2 && text[1] == ':') {
        drive = toDosUpper(text[0]);
        if (!drives.exists(drive))
            raiseFailure(FailureNumber::DeviceUnavailable);
        rest = text.substr(2);
    }

    std::vector<PathName> names;
    names.reserve(8);  // deeper than a BBS tree goes, so one allocation
    char separator = '\\';
    if (!rest.empty() && isDosSeparator(rest.front())) {
        separator = rest.front();
        rest.remove_prefix(1);
    } else if (drive == drives.currentDrive()) {
        // Other drives have no current directory of their own here: it is their root.
        for (const std::string& name : drives.currentDirectory()) names.push_back({'\\', name});
    }

    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isDosSeparator(rest[i]))
            continue;
        addName(names, separator, rest.substr(start, i - start));
        if (i < rest.size())
            separator = rest[i];
        start = i + 1;
    }

    if (names.empty() || holdsWildcard(names.back().name)) {
        badFileName();
    }
    std::string full{drive, ':'};
    full.reserve(maxFullPathLength);
    for (const PathName& name : names) {
        full += name.separator;
        full += name.name;
    }
    if (full.size() > maxFullPathLength)
        badFileName();
    return full;
}

}  // namespace greldock
