#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "run/trap.h"

namespace greldock {

// The steps of a run in the order the main sequence takes them. A step's
// number is also the location an untrapped failure reports.
enum class Step : std::uint16_t {
    None = 0,
    Banner = 1,
    SetConfigTrap = 2,
    OpenConfig = 3,
    ReadConfig = 4,
    SetDropFileTrap = 5,
    OpenDropFile = 6,
    OpenNotice = 7,
    ReadCallerInfo = 8,
    LevelTest = 9,
    WriteNotice = 10,
    SetTemplateTrap = 11,
    OpenTemplate = 12,
    OpenDisplayFile = 13,
    CopyTemplate = 14,
    CloseChannels = 15,
    // Outside the main sequence proper: the end of the run, and an exit's messages.
    EndOfRun = 16,
    ExitMessage = 17,
};

constexpr std::uint16_t stepNumber(Step step) {
    return static_cast<std::uint16_t>(step);
}

// The channel each file of the run is opened on.
inline constexpr int configChannel = 1;
inline constexpr int dropFileChannel = 2;
inline constexpr int noticeChannel = 3;
inline constexpr int templateChannel = 4;
inline constexpr int displayChannel = 5;
// The main sequence closes them in this order.
inline constexpr int runChannels[] = {configChannel, dropFileChannel, noticeChannel,
                                      templateChannel, displayChannel};

// One step of a run: what it does in a few words, the trap in force while it
// runs (for a step that sets a trap, that trap), and the channel it opens.
struct StepPlan {
    Step step = Step::None;
    std::string_view title;
    Trap trap = Trap::None;
    int channel = 0;  // 0 for none
    // The end of the run and an exit's messages keep the trap they were reached under.
    bool keepsTrap = false;
};

// Every step in the order the main sequence takes them, the end of the run
// and an exit's messages last: the one table the run, the check's report and
// the tests read.
std::span<const StepPlan> runSteps();

// The table's row for a step; an empty row for Step::None.
const StepPlan& planOf(Step step);

// What a step does, in a few words.
std::string_view stepTitle(Step step);

// The step at which the main sequence sets a trap; Step::None for Trap::None.
Step stepSetting(Trap trap);

// The channel a step opens, or 0 when it opens none.
int channelOpenedAt(Step step);

// The DOS paths the run opens, joined to bbsPath (or, for the configuration,
// on the current drive).
inline constexpr std::string_view configPath = "\\tribbs\\greldock.cfg";
inline constexpr std::string_view dropFileName = "\\tribbs.sys";
inline constexpr std::string_view noticeFileName = "\\display\\1.bbs";
inline constexpr std::string_view displayDirectoryName = "\\display\\";
inline constexpr std::string_view displayFileExtension = ".bbs";

}  // namespace greldock
