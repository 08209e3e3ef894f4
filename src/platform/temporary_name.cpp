/*
 * Writes a process id into a temporary file's name and reads it back, so that a leftover file can
 * be traced to its maker. Both directions share the prefix and the suffix length, so they change
 * together.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared_directory.h"

namespace greldock {

namespace {

constexpr std::string_view temporaryPrefix = ".greldock-door-";
constexpr std::size_t temporarySuffixLength = 6;

}  // namespace

std::string temporaryFileName(unsigned long process, unsigned long noise, unsigned attempt) {
    unsigned long mixed = noise ^ (process << 20) ^ (attempt * 2654435761UL);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = std::string(temporaryPrefix) + std::to_string(process) + "-";
    // Base-36 digits, lowest first and padded with zeros: a mixed value of 37 gives "110000".
    for (std::size_t i = 0; i < temporarySuffixLength; ++i) {
        name += digits[mixed % 36];
        mixed /= 36;
    }
    return name;
}

std::optional<long> temporaryFileProcess(std::string_view name) {
    if (!name.starts_with(temporaryPrefix))
        return std::nullopt;
    name.remove_prefix(temporaryPrefix.size());
    std::size_t dash = name.find('-');
    // At least one digit and at most nine, so the id fits a 32-bit long; "123-" and six more
    // characters give 123.
    if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
        name.size() - dash - 1 != temporarySuffixLength)
        return std::nullopt;
    long process = 0;
    for (char digit : name.substr(0, dash)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        process = process * 10 + (digit - '0');
    }
    return process;
}

}  // namespace greldock
