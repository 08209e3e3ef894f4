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
    int waitSeconds = 30;  // how long another node may hold the lock
    std::string dropFile;
};

// What the command line asks for: a run, the help, the version, or nothing
// because it is wrong (refusal says why).
struct DoorCommand {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Wrong;
    DoorOptions options;
    std::string refusal;
};

// The longest wait the command line takes: a day.
inline constexpr int maxWaitSeconds = 86400;

DoorCommand parseDoorCommand(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view doorUsage =
    "usage: greldock-door [--format tribbs|door|door32] [--screen FILE] [--wait SECONDS] "
    "DROPFILE\n";

}  // namespace greldock
