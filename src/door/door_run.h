#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "door/door_options.h"
#include "door/door_status.h"
#include "platform/host_clock.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "platform/shared_directory.h"

namespace greldock {

// Where greldock-door's own messages go when no screen log is named (standard
// error): one line each, without its line end or the prefix below.
using DoorMessages = std::function<void(std::string_view line)>;

// What a door run works with.
struct DoorHost {
    HostFiles& files;
    SharedDirectory& directories;  // the node lock, the drop file's replacement, the screen log
    HostProcess& process;          // its interrupt keys; nothing is written to its standard output
    HostClock& clock;              // the time of each run's first line in the screen log
    DoorMessages messages;
};

// What each of greldock-door's own message lines starts with.
inline constexpr std::string_view doorMessagePrefix = "greldock-door: ";

// Standard error, the screen log when no file is named.
inline constexpr int standardErrorDescriptor = 2;

// The whole of greldock-door once the command line is read: the configuration
// for bbsPath, the drop file read and converted, the node lock, the classic
// TRIBBS.SYS put in place, the notice run in this process with its screen in
// the screen log, the lock released. The hang-up signals are held from the
// first write until every file is closed; one that came then ends the process
// by its default action. Gives the exit status.
int runDoor(DoorHost& host, const DoorOptions& options);

// Run set-user-ID or set-group-ID, greldock-door opens nothing, not even a
// screen log: it says why on standard error and gives true.
bool refusesElevatedRun(DoorHost& host);

}  // namespace greldock
