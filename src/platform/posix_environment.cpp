#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_environment.h"
#include "platform/posix_host.h"

extern char** environ;

namespace greldock {

// The name is read into a string that grows as it must rather than into a
// PATH_MAX buffer on the stack, whose start lies a page below the rest of a
// run's stack: the kernel's write there cost the run a page of its own.
std::optional<std::string> PosixEnvironment::workingDirectory() {
    std::string name(256, '\0');
    while (getcwd(name.data(), name.size()) == nullptr) {
        if (errno != ERANGE || name.size() >= PATH_MAX)
            return std::nullopt;
        name.resize(name.size() * 2);
    }
    name.resize(std::strlen(name.c_str()));
    return name;
}

HostResult PosixEnvironment::listEnvironment(const std::string& prefix, Variables& found) {
    found.clear();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // Compared in place: most of the environment is passed over.
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
            continue;
        std::string_view variable = *entry;
        std::size_t equals = variable.find('=');
        if (equals == std::string_view::npos)
            continue;
        found.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
    }
    return HostResult::success();
}

std::optional<std::string> PosixEnvironment::variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::unique_ptr<HostEnvironment> nativeEnvironment() {
    return std::make_unique<PosixEnvironment>();
}

}  // namespace greldock
