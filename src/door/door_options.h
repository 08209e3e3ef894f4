#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/drop_format.h"

namespace greldock {

// How greldock-door was asked to run.
struct DoorOptions {
    std::optional<DropFormat> format;  // none: from the file's name, else its content
    std::optional<std::string> screenPath;
    std::optional<std::string> historyPath;  // where each notice written is appended
    int waitSeconds = 30;                    // how long another node may hold the lock
    std::optional<int> node;                 // the node number the BBS gave, if any
    std::string dropFile;
};

// What the command line asks for: a run, the help, the version, or nothing
// because it is wrong (refusal says why). A wrong command line still names the
// screen log when it gives one that needs no more, so that the refusal can go
// there rather than to a caller's screen.
struct DoorCommand {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Wrong;
    DoorOptions options;
    std::string refusal;
};

// The longest wait the command line takes: a day.
inline constexpr int maxWaitSeconds = 86400;
// The highest node number the command line takes.
inline constexpr int maxNodeNumber = 65535;
// What stands for the node number in the paths of the command line, so that
// one command serves every node of a board.
inline constexpr std::string_view nodePattern = "{node}";

DoorCommand parseDoorCommand(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view doorUsage =
    "usage: greldock-door [--format tribbs|door|door32] [--screen FILE] [--history FILE]\n"
    "                     [--wait SECONDS] [--node N] DROPFILE [NODE [SOCKET]]\n";

}  // namespace greldock
