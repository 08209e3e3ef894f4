#include "platform/host_locator.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/dos_name.h"

namespace greldock {

namespace {

std::vector<std::string> splitDosPath(std::string_view names) {
    std::vector<std::string> parts;
    std::string name;
    for (char c : names) {
        if (c == '\\' || c == '/') {
            parts.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    parts.push_back(name);
    return parts;
}

struct Match {
    HostResult result;
    std::string hostPath;
    HostEntry entry;
};

// Looks up one DOS name in a host directory: first as spelled, since most
// trees use the DOS spelling and that costs one call; then by scanning.
Match matchName(HostFiles& files, const std::string& directory, const std::string& dosName) {
    Match match;
    match.hostPath = joinHostPath(directory, dosName);
    match.result = files.inspect(match.hostPath, match.entry);
    if (match.result.ok() || match.result.error != ENOENT)
        return match;

    std::vector<std::string> names;
    HostResult listed = files.listDirectory(directory, names);
    if (!listed.ok()) {
        match.result = listed;
        return match;
    }
    std::optional<std::string> best;
    for (const std::string& name : names) {
        if (equalIgnoringAsciiCase(name, dosName) && (!best || name < *best))
            best = name;
    }
    if (!best) {
        match.result = HostResult::failure(ENOENT);
        return match;
    }
    match.hostPath = joinHostPath(directory, *best);
    match.result = files.inspect(match.hostPath, match.entry);
    return match;
}

}  // namespace

HostLocation locateHostPath(HostFiles& files, const DriveTable& drives, std::string_view dosPath) {
    HostLocation location;
    std::string directory = drives.hostRoot(dosPath[0]);
    std::vector<std::string> names = splitDosPath(dosPath.substr(3));
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool isLast = i + 1 == names.size();
        Match match = matchName(files, directory, names[i]);
        if (!match.result.ok()) {
            if (isLast && match.result.error == ENOENT) {
                location.status = HostLocation::Status::LastNameMissing;
                location.hostPath = joinHostPath(directory, names[i]);
                return location;
            }
            location.status = HostLocation::Status::Refused;
            location.error = match.result.error;
            location.errorInDirectory = !isLast || match.result.error == ENOTDIR;
            return location;
        }
        if (!isLast && !match.entry.isDirectory) {
            location.status = HostLocation::Status::Refused;
            location.error = ENOTDIR;
            location.errorInDirectory = true;
            return location;
        }
        directory = match.hostPath;
        location.entry = match.entry;
    }
    location.status = HostLocation::Status::Found;
    location.hostPath = directory;
    return location;
}

}  // namespace greldock
