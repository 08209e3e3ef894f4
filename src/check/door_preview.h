#pragma once

#include <string>
#include <vector>

#include "door/classic_preparation.h"
#include "door/door_options.h"
#include "failure/problem.h"

namespace greldock {

// What greldock-door would do before its run, as its own run on the check's
// overlay did it: the configuration, the drop file read and converted, the classic
// form's bytes, and their replacement of bbsPath's TRIBBS.SYS, kept in memory.
// No lock is taken or waited for.
struct DoorPreview {
    DoorOptions options;
    ClassicPreparation preparation;
    bool targetExists = false;  // the host holds the file the bytes replace
    Problem installProblem;     // why putting the bytes in place fails, if it does
    // The other processes that hold the node lock now: greldock-door would
    // wait for them until its deadline, then write nothing.
    std::vector<long> nodeLockHolders;

    // Whether greldock-door would go on to the notice run: with its classic
    // form in place, or without a configuration, to the configuration exit;
    // not while another node holds the lock past the deadline.
    bool wouldRun() const;
};

}  // namespace greldock
