#pragma once

#include <string_view>
#include <vector>

#include "door/door_options.h"
#include "door/door_run.h"

namespace greldock {

// Puts the refusal of a wrong command line, with the words the BBS passed and
// the usage, into the screen log the line names, so that on a board whose
// standard error is the caller's screen the sysop still learns why. False when
// the line names no log or it cannot be opened: the refusal then belongs on
// standard error.
bool logWrongCommand(DoorHost& host, const DoorCommand& command,
                     const std::vector<std::string_view>& arguments);

}  // namespace greldock
