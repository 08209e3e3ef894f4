/*
 * Feeds a run's screen output to one descriptor, advancing through the bytes until the host has
 * taken them all or reports an error.
 */
#include "door/door_process.h"

#include <cerrno>

namespace greldock {

int writeAll(HostFiles& files, int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        HostResult written = files.write(descriptor, bytes.data(), bytes.size());
        if (!written.ok())
            return written.error;
        // A write that takes nothing would otherwise repeat forever.
        if (written.value <= 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written.value));
    }
    return 0;
}

void DoorProcess::writeOutput(std::string_view bytes) {
    writeAll(files_, screen_, bytes);
}

}  // namespace greldock
