#include "platform/host_path.h"

namespace greldock {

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
