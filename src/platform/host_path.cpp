/*
 * Cuts host paths apart and joins them as plain text, without asking the host whether anything
 * exists. What differs between hosts comes from hostSeparator, isHostSeparator, hostRootLength and
 * sameHostPath, so the code here serves POSIX and Windows alike. Joining writes hostSeparator
 * only, while splitting accepts whatever isHostSeparator does.
 */
#include "platform/host_path.h"

namespace greldock {

namespace {

bool endsInSeparator(std::string_view path) {
    return !path.empty() && isHostSeparator(path.back());
}

// Counts down with the index one ahead, so the unsigned value never wraps below 0; an empty path
// gives npos.
std::size_t lastSeparator(std::string_view path) {
    for (std::size_t at = path.size(); at > 0; --at) {
        if (isHostSeparator(path[at - 1]))
            return at - 1;
    }
    return std::string_view::npos;
}

}  // namespace

bool isAbsoluteHostPath(std::string_view hostPath) {
    return hostRootLength(hostPath) > 0;
}

bool hostRootHolds(std::string_view root, std::string_view path) {
    if (path.size() < root.size() || !sameHostPath(path.substr(0, root.size()), root))
        return false;
    if (path.size() == root.size() || endsInSeparator(root))
        return true;
    // The next character must be a separator: "/srv/bbs" holds "/srv/bbs/A" but not "/srv/bbs2".
    return isHostSeparator(path[root.size()]);
}

std::string normalizedHostRoot(std::string root) {
    for (char& c : root) {
        if (isHostSeparator(c))
            c = hostSeparator;
    }
    // The root's length limits the trimming: "/srv/bbs//" becomes "/srv/bbs", while "/" stays
    // whole.
    std::size_t keep = hostRootLength(root);
    while (root.size() > keep && root.size() > 1 && root.back() == hostSeparator) root.pop_back();
    return root;
}

std::string joinHostPath(const std::string& directory, const std::string& name) {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());  // built in one allocation
    path += directory;
    appendHostName(path, name);
    return path;
}

void appendHostName(std::string& path, std::string_view name) {
    if (!endsInSeparator(path))
        path += hostSeparator;
    path += name;
}

// Must mirror appendHostName: the bytes are compared exactly, and a separator is expected only
// where joining would add one.
bool isJoinedHostPath(std::string_view path, std::string_view directory, std::string_view name) {
    if (!path.starts_with(directory))
        return false;
    path.remove_prefix(directory.size());
    if (!endsInSeparator(directory)) {
        if (path.empty() || path.front() != hostSeparator)
            return false;
        path.remove_prefix(1);
    }
    return path == name;
}

std::string hostDirectoryOf(const std::string& hostPath) {
    std::size_t separator = lastSeparator(hostPath);
    std::size_t root = hostRootLength(hostPath);
    if (separator == std::string::npos)
        return std::string(1, hostSeparator);
    // A separator inside the root is kept with it: in "C:\X" it stands at 2, below the root length
    // 3, so "C:\" is returned.
    if (separator < root)
        return hostPath.substr(0, root);
    if (separator == 0)
        return std::string(1, hostSeparator);
    return hostPath.substr(0, separator);
}

std::string hostNameOf(std::string_view hostPath) {
    std::size_t separator = lastSeparator(hostPath);
    return std::string(separator == std::string_view::npos ? hostPath
                                                           : hostPath.substr(separator + 1));
}

}  // namespace greldock
