#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace greldock {

// One line of the host's table of file locks (Linux /proc/locks): the process
// that holds a lock, or waits for one, on the file of a device and inode.
struct LockTableEntry {
    long process = 0;  // -1 where the host names none (an open file description's lock)
    std::uint64_t deviceMajor = 0;
    std::uint64_t deviceMinor = 0;
    std::uint64_t inode = 0;
    bool waiting = false;  // the process waits for the lock rather than holds it

    bool isOn(std::uint64_t major, std::uint64_t minor, std::uint64_t node) const {
        return deviceMajor == major && deviceMinor == minor && inode == node;
    }
};

// The entries of a lock table's text; a line it cannot read is passed over.
std::vector<LockTableEntry> parseLockTable(std::string_view text);

}  // namespace greldock
