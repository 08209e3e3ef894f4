#include "platform/host_locator.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

// The names of a DOS path, each as the host spells it: every name below is
// matched and joined in the host's spelling.
std::vector<std::string> splitDosPath(std::string_view names) {
    std::vector<std::string> parts;
    parts.reserve(
        1 + static_cast<std::size_t>(std::count_if(names.begin(), names.end(), isDosSeparator)));
    std::string name;
    for (char c : names) {
        if (isDosSeparator(c)) {
            parts.push_back(hostNameOfDosName(name));
            name.clear();
        } else {
            name += c;
        }
    }
    parts.push_back(hostNameOfDosName(name));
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

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Asking the host for each spelling of a name costs one call a spelling,
// whatever the directory holds; reading the directory costs a call for each
// few hundred entries and a string for each, plus its open and close. Sixteen
// spellings (four letters) ask about as much of the host as reading a small
// directory does, and a board's growing directories hold files named by
// number (the display files: three letters, eight spellings), so up to that
// many spellings are asked for one by one and a name with more letters is
// looked for in the directory's names, which are then kept for the run.
constexpr std::size_t mostSpellingsAsked = 16;

// The positions of a name's letters, where its spellings differ; nothing
// when it has too many for asking after each spelling, or is a name no
// single look-up can ask for (empty, or holding a NUL).
std::optional<std::vector<std::size_t>> spellingLetters(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::size_t> letters;
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (isAsciiLetter(name[at]))
            letters.push_back(at);
    }
    if (letters.size() >= 64 || (std::size_t{1} << letters.size()) > mostSpellingsAsked)
        return std::nullopt;
    return letters;
}

// The spelling numbered `number` among all spellings of a name, in byte order:
// its first letter is the highest bit, and a set bit spells the letter in
// lower case, which sorts after upper case.
void spellAs(std::string& path, std::size_t nameAt, const std::vector<std::size_t>& letters,
             std::size_t number) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        char& c = path[nameAt + letters[i]];
        bool lower = ((number >> (letters.size() - 1 - i)) & 1U) != 0;
        c = lower ? static_cast<char>(toDosUpper(c) - 'A' + 'a') : toDosUpper(c);
    }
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

// Looks for a name in a directory by asking the host for each of its
// spellings in byte order, so that the first one there is the one a read of
// the directory would have matched: the exact (upper-case) spelling first,
// then the first other in byte order. An entry counts whatever it is, a link
// leading nowhere included, as it would among the directory's names. The
// directory is first opened as a read of it would open it (once a run), so
// that one that is not there, or may not be read, fails as the read would.
HostLocator::Match HostLocator::matchBySpelling(const std::string& directory,
                                                const std::string& dosName,
                                                const std::vector<std::size_t>& letters,
                                                bool needEntry) {
    Match match;
    if (std::find(listable_.begin(), listable_.end(), directory) == listable_.end()) {
        match.result = files_.checkListable(directory);
        if (!match.result.ok()) {
            match.inDirectory = match.result.error == ENOENT;
            return match;
        }
        listable_.push_back(directory);
    }
    std::string path = joinHostPath(directory, dosName);
    std::size_t nameAt = path.size() - dosName.size();
    std::size_t spellings = std::size_t{1} << letters.size();
    for (std::size_t number = 0; number < spellings; ++number) {
        spellAs(path, nameAt, letters, number);
        HostResult found = files_.findEntry(path);
        if (found.ok()) {
            match.hostPath = path;
            match.result = found;
            if (needEntry) {
                match.result = files_.inspect(match.hostPath, match.entry);
                match.described = true;
            }
            return match;
        }
        if (found.error != ENOENT) {
            match.result = found;
            return match;
        }
    }
    match.result = HostResult::failure(ENOENT);
    return match;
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
// the next name below it finds out whether it is a directory. A directory
// whose names are not kept is not read for a name of few letters: each of its
// spellings is asked for instead, so that finding a new caller's display file
// costs the same however many display files the board holds.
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
        if (std::optional<std::vector<std::size_t>> letters = spellingLetters(dosName))
            return matchBySpelling(directory, dosName, *letters, needEntry);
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
