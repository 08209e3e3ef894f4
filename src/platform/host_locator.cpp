#include "platform/host_locator.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dos_name.h"
#include "platform/host_path.h"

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

// The host path of names[from..] below a directory, as the DOS names spell them.
std::string exactRest(const std::string& directory, const std::vector<std::string>& names,
                      std::size_t from) {
    std::string path = directory;
    path.reserve(directory.size() + 13 * (names.size() - from));  // "/" and 8.3 per name
    for (std::size_t i = from; i < names.size(); ++i) appendHostName(path, names[i]);
    return path;
}

// The exact spelling of a DOS name is in upper case, so among the names equal
// to it ignoring case it is also the first in byte order: taking the first
// match prefers it.
const std::string* firstMatch(const std::vector<std::string>& names, const std::string& dosName) {
    const std::string* best = nullptr;
    for (const std::string& name : names) {
        if (equalIgnoringAsciiCase(name, dosName) && (best == nullptr || name < *best))
            best = &name;
    }
    return best;
}

}  // namespace

struct HostLocator::Match {
    HostResult result;
    std::string hostPath;
    HostEntry entry;
    bool described = false;    // entry holds what the host said of hostPath
    bool inDirectory = false;  // the directory itself could not be read: it is not there
};

std::size_t HostLocator::listingIndex(const std::string& directory) const {
    std::size_t index = 0;
    while (index < listings_.size() && listings_[index].first != directory) ++index;
    return index;  // the number of listings for a directory not read
}

const std::vector<std::string>* HostLocator::keptNames(const std::string& directory) const {
    std::size_t index = listingIndex(directory);
    return index < listings_.size() ? &listings_[index].second : nullptr;
}

bool HostLocator::readDuringThisLookUp(const std::string& directory) const {
    std::size_t index = listingIndex(directory);
    return std::find(readThisLookUp_.begin(), readThisLookUp_.end(), index) !=
           readThisLookUp_.end();
}

HostResult HostLocator::readDirectory(const std::string& directory) {
    std::vector<std::string> names;
    HostResult listed = files_.listDirectory(directory, names);
    if (!listed.ok())
        return listed;
    std::size_t index = listingIndex(directory);
    if (index < listings_.size()) {
        listings_[index].second = std::move(names);
    } else {
        listings_.emplace_back(directory, std::move(names));
    }
    readThisLookUp_.push_back(index);
    return listed;
}

// Looks up one DOS name in a host directory. A directory whose names are kept
// answers for the directories in it without a call: a BBS tree's directories
// are set up by the sysop and stay as they are while nodes run. Files come and
// go while nodes run, so a file's name as spelled is asked of the host each
// time (one call), since an exact spelling wins over every other match. Only
// when the spelling is missing are the directory's names looked at, read once.
// A directory name found among them is not looked at either: the look-up of
// the next name below it finds out whether it is a directory.
HostLocator::Match HostLocator::matchName(const std::string& directory, const std::string& dosName,
                                          bool needEntry, bool exactKnownMissing, bool missFails) {
    Match match;
    const std::vector<std::string>* kept = keptNames(directory);
    if (!exactKnownMissing && (kept == nullptr || needEntry)) {
        match.hostPath = joinHostPath(directory, dosName);
        match.result = files_.inspect(match.hostPath, match.entry);
        match.described = true;
        if (match.result.ok() || match.result.error != ENOENT)
            return match;
        match.described = false;
    }
    // A directory that cannot be read at all is not there, or not a directory.
    auto unreadable = [&](HostResult listed) {
        match.result = listed;
        match.inDirectory = listed.error == ENOENT;
        return match;
    };
    if (kept == nullptr) {
        HostResult listed = readDirectory(directory);
        if (!listed.ok())
            return unreadable(listed);
    }
    const std::string* best = firstMatch(*keptNames(directory), dosName);
    if (best == nullptr && missFails && !readDuringThisLookUp(directory)) {
        HostResult listed = readDirectory(directory);
        if (!listed.ok())
            return unreadable(listed);
        best = firstMatch(*keptNames(directory), dosName);
    }
    if (best == nullptr) {
        match.result = HostResult::failure(ENOENT);
        return match;
    }
    match.hostPath = joinHostPath(directory, *best);
    match.result = HostResult::success();
    if (needEntry) {
        match.result = files_.inspect(match.hostPath, match.entry);
        match.described = true;
    }
    return match;
}

HostLocation HostLocator::locate(std::string_view dosPath, const ExactSpellingProbe& probe,
                                 bool missingFileFails) {
    HostLocation location;
    readThisLookUp_.clear();
    std::string directory = drives_.hostRoot(dosPath[0]);
    std::vector<std::string> names = splitDosPath(dosPath.substr(3));
    bool probed = false;
    std::string probedPath;
    HostResult probeResult;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool isLast = i + 1 == names.size();
        if (probe && !probed && keptNames(directory) == nullptr) {
            probed = true;
            probedPath = exactRest(directory, names, i);
            probeResult = probe(probedPath, location.entry);
            if (probeResult.ok()) {
                location.status = HostLocation::Status::Found;
                location.hostPath = probedPath;
                return location;
            }
        }
        bool exactKnownMissing = probed && probeResult.error == ENOENT &&
                                 isJoinedHostPath(probedPath, directory, names[i]);
        Match match =
            matchName(directory, names[i], isLast, exactKnownMissing, !isLast || missingFileFails);
        if (!match.result.ok()) {
            if (isLast && match.result.error == ENOENT && !match.inDirectory) {
                location.status = HostLocation::Status::LastNameMissing;
                location.hostPath = joinHostPath(directory, names[i]);
                location.entry = HostEntry{};
                return location;
            }
            location.status = HostLocation::Status::Refused;
            location.error = match.result.error;
            location.errorInDirectory =
                !isLast || match.result.error == ENOTDIR || match.inDirectory;
            return location;
        }
        if (!isLast && match.described && !match.entry.isDirectory) {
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

HostLocation locateHostPath(HostFiles& files, const DriveTable& drives, std::string_view dosPath) {
    HostLocator locator(files, drives);
    return locator.locate(dosPath, {}, false);
}

}  // namespace greldock
