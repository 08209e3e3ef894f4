#include "platform/drive_table.h"
#include "platform/host_path.h"

namespace greldock {

const char hostSeparator = '/';

bool isHostSeparator(char c) {
    return c == '/';
}

std::size_t hostRootLength(std::string_view hostPath) {
    return hostPath.starts_with('/') ? 1 : 0;
}

bool sameHostPath(std::string_view a, std::string_view b) {
    return a == b;
}

std::string_view absoluteHostPathRule() {
    return "it must begin with /";
}

std::string hostPathKey(std::string_view hostPath) {
    return std::string(hostPath);
}

// A POSIX name is bytes, and so is a DOS name: the one is the other.
std::string hostNameOfDosName(std::string_view dosName) {
    return std::string(dosName);
}

std::optional<std::string> dosNameOfHostName(std::string_view hostName) {
    return std::string(hostName);
}

// One tree with one root: C: is "/" unless a variable maps it.
std::vector<std::pair<char, std::string>> hostDefaultDrives(HostFiles& /*files*/) {
    return {{'C', "/"}};
}

}  // namespace greldock
