#include "platform/host_path.h"

namespace greldock {

namespace {

bool endsInSeparator(std::string_view path) {
    return !path.empty() && path.back() == '/';
}

}  // namespace

std::string joinHostPath(const std::string& directory, const std::string& name) {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());  // built in one allocation
    path += directory;
    appendHostName(path, name);
    return path;
}

void appendHostName(std::string& path, std::string_view name) {
    if (!endsInSeparator(path))
        path += '/';
    path += name;
}

bool isJoinedHostPath(std::string_view path, std::string_view directory, std::string_view name) {
    if (!path.starts_with(directory))
        return false;
    path.remove_prefix(directory.size());
    if (!endsInSeparator(directory)) {
        if (!path.starts_with('/'))
            return false;
        path.remove_prefix(1);
    }
    return path == name;
}

std::string hostDirectoryOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

std::string hostNameOf(std::string_view hostPath) {
    std::size_t slash = hostPath.rfind('/');
    return std::string(slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1));
}

}  // namespace greldock
