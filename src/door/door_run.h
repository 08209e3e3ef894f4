#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "door/classic_preparation.h"
#include "door/door_options.h"
#include "door/door_status.h"
#include "failure/problem.h"
#include "platform/host_clock.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "platform/shared_directory.h"
#include "run/run_observer.h"

namespace greldock {

// Where greldock-door's own messages go when no screen log is named (standard
// error): one line each, without its line end or the prefix below.
using DoorMessages = std::function<void(std::string_view line)>;

// Sees a door run's steps as they happen, for a program that shows what the
// door would do by running it on files kept in memory. Every call has a no-op
// default.
class DoorObserver {
  public:
    virtual ~DoorObserver() = default;
    // The configuration and the drop file read, and the classic form made, or
    // why not; before the node lock.
    virtual void prepared(const ClassicPreparation& /*preparation*/) {}
    // Under the node lock, just before the classic form replaces its target.
    virtual void replacing(const ClassicPreparation& /*preparation*/) {}
    // The replacement done, or why it failed, the drop file unchanged then.
    virtual void replaced(const Problem& /*failure*/) {}
    // The notice run starts: gives what watches it, if anything.
    virtual RunObserver* runStarts() { return nullptr; }
};

// What a door run works with.
struct DoorHost {
    HostFiles& files;
    HostEnvironment& environment;  // the drive table's variables and working directory
    SharedDirectory& directories;  // the node lock, the drop file's replacement, the screen log
    HostProcess& process;          // its interrupt keys; nothing is written to its standard output
    HostClock& clock;              // the time of each run's first line in the screen log
    DoorMessages messages;
    DoorObserver* observer = nullptr;  // none for a real run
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
