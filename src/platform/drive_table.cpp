/*
 * Builds the table of drive letters and host roots, then derives the current drive and directory
 * from the host's working directory. Both factories enter default roots first and hand the rest to
 * mapRoots, which overwrites them and only then calls findCurrentDirectory, since that search
 * needs the final roots. ignoredVariables reads the environment anew and touches no table.
 */
#include "platform/drive_table.h"

#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

// The part of a host path below a root, or nothing when the root does not hold it.
std::optional<std::string> pathBelow(const std::string& root, const std::string& path) {
    if (!hostRootHolds(root, path))
        return std::nullopt;
    if (path.size() <= root.size())
        return std::string();
    // A root such as "/" already ends in the separator, so "/srv" gives "srv"; below "/srv/bbs"
    // one more character is skipped, and "/srv/bbs/node1" gives "node1".
    return path.substr(isHostSeparator(root.back()) ? root.size() : root.size() + 1);
}

std::vector<std::string> splitHostPath(const std::string& path) {
    std::vector<std::string> names;
    std::string name;
    for (char c : path) {
        if (isHostSeparator(c)) {
            // Leading, doubled and trailing separators leave an empty name, which is dropped.
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty())
        names.push_back(name);
    return names;
}

// Only an absolute directory can stand for a drive; anything else leaves it unmapped.
bool namesADirectory(const std::string& value) {
    return isAbsoluteHostPath(value);
}

}  // namespace

// Maps 'A' to 0 and 'Z' to 25 without a check, so a caller must have made sure of the letter's
// range.
std::size_t DriveTable::slot(char letter) {
    return static_cast<std::size_t>(letter - 'A');
}

DriveTable DriveTable::fromHost(HostEnvironment& environment, HostFiles& files) {
    // One pass over the environment rather than a look-up per letter: a run
    // starts with this, and the environment may be long. The first variable of
    // a name counts, as for getenv. An environment that cannot be listed maps
    // no drive.
    std::vector<std::pair<std::string, std::string>> variables;
    if (!environment.listEnvironment(std::string(variablePrefix), variables).ok())
        variables.clear();
    std::array<bool, 26> seen{};
    std::vector<std::pair<char, std::string>> roots;
    for (const auto& [name, value] : variables) {
        char letter = name.back();
        // The range tests stand before seen, because slot would index outside the array for
        // another character.
        if (name.size() != variablePrefix.size() + 1 || letter < 'A' || letter > 'Z' ||
            seen[slot(letter)])
            continue;
        // Marked before the value is judged: a first value that is not absolute still shuts out a
        // later variable of the same name.
        seen[slot(letter)] = true;
        if (namesADirectory(value))
            roots.emplace_back(letter, value);
    }
    DriveTable table;
    for (const auto& [letter, root] : hostDefaultDrives(files)) table.roots_[slot(letter)] = root;
    table.mapRoots(roots, environment.workingDirectory().value_or(""));
    return table;
}

DriveTable DriveTable::fromRoots(const std::vector<std::pair<char, std::string>>& roots,
                                 const std::string& workingDirectory) {
    DriveTable table;
    table.roots_[slot('C')] = std::string(1, hostSeparator);
    table.mapRoots(roots, workingDirectory);
    return table;
}

void DriveTable::mapRoots(const std::vector<std::pair<char, std::string>>& roots,
                          const std::string& workingDirectory) {
    // When a letter comes twice in roots, the later root stands.
    for (const auto& [letter, root] : roots) roots_[slot(letter)] = normalizedHostRoot(root);
    findCurrentDirectory(workingDirectory);
}

void DriveTable::findCurrentDirectory(const std::string& workingDirectory) {
    std::optional<std::string> deepestBelow;
    char deepestDrive = 'C';
    std::size_t deepestLength = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::optional<std::string>& root = roots_[slot(letter)];
        if (!root)
            continue;
        std::optional<std::string> below = pathBelow(*root, workingDirectory);
        // The longest root that holds the directory wins: with C: at "/" and D: at "/srv/bbs",
        // "/srv/bbs/node1" is on D: in NODE1. Of equally long roots the earlier letter stays.
        if (below && (!deepestBelow || root->size() > deepestLength)) {
            deepestBelow = below;
            deepestDrive = letter;
            deepestLength = root->size();
        }
    }
    // Set before the names are converted, so that each early return below leaves the root of C: as
    // the current directory.
    currentDrive_ = 'C';
    currentDirectory_.clear();
    if (!deepestBelow)
        return;
    std::vector<std::string> names;
    for (const std::string& hostName : splitHostPath(*deepestBelow)) {
        std::optional<std::string> dosName = dosNameOfHostName(hostName);
        // One name without a DOS form gives up the whole path; the names gathered so far are never
        // stored.
        if (!dosName || !isDosName(*dosName))
            return;
        names.push_back(toDosUpper(*dosName));
    }
    currentDrive_ = deepestDrive;
    currentDirectory_ = names;
}

HostResult DriveTable::ignoredVariables(HostEnvironment& environment,
                                        std::vector<IgnoredDriveVariable>& found) {
    found.clear();
    std::vector<std::pair<std::string, std::string>> variables;
    HostResult listed = environment.listEnvironment(std::string(variablePrefix), variables);
    if (!listed.ok())
        return listed;
    for (const auto& [name, value] : variables) {
        // The listing's names begin with the prefix, so substr stays in range; a name that is the
        // bare prefix leaves an empty letter and counts as NotALetter.
        std::string_view letter = std::string_view(name).substr(variablePrefix.size());
        using Reason = IgnoredDriveVariable::Reason;
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
            found.push_back({name, value, Reason::NotALetter});
        else if (value.empty())
            found.push_back({name, value, Reason::Empty});
        else if (!namesADirectory(value))
            found.push_back({name, value, Reason::NotAbsolute});
    }
    return HostResult::success();
}

bool DriveTable::exists(char letter) const {
    return letter >= 'A' && letter <= 'Z' && roots_[slot(letter)].has_value();
}

// Call only for a letter that exists() accepts: an unmapped one has no string to refer to.
const std::string& DriveTable::hostRoot(char letter) const {
    return *roots_[slot(letter)];
}

}  // namespace greldock
