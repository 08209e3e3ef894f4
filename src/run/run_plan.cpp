/*
 * Holds the table of a run's steps and answers look-ups in it. planOf finds a row by its step, and
 * stepTitle and channelOpenedAt each read one field of that row; stepSetting searches by trap
 * instead. The table is constant and static, so the references and views handed out stay valid
 * until the program ends.
 */
#include "run/run_plan.h"

#include <algorithm>

namespace greldock {

namespace {

constexpr Trap noTrap = Trap::None;
constexpr Trap config = Trap::ConfigTrap;
constexpr Trap dropFile = Trap::DropFileTrap;
constexpr Trap templ = Trap::TemplateTrap;

// Row order matters: stepSetting takes the first row with a given trap, so the row that sets a
// trap must stand before the others under it.
constexpr StepPlan steps[] = {
    {Step::Banner, "banner", noTrap, 0},
    {Step::SetConfigTrap, "set ConfigTrap", config, 0},
    {Step::OpenConfig, "open the configuration file", config, configChannel},
    {Step::ReadConfig, "read the configuration", config, 0},
    {Step::SetDropFileTrap, "set DropFileTrap", dropFile, 0},
    {Step::OpenDropFile, "open the drop file", dropFile, dropFileChannel},
    {Step::OpenNotice, "open the notice file (a real run empties it here)", dropFile,
     noticeChannel},
    {Step::ReadCallerInfo, "read the drop file", dropFile, 0},
    {Step::LevelTest, "level test", dropFile, 0},
    {Step::WriteNotice, "write the notice block", dropFile, 0},
    {Step::SetTemplateTrap, "set TemplateTrap", templ, 0},
    {Step::OpenTemplate, "open the message template", templ, templateChannel},
    {Step::OpenDisplayFile, "check the user number, open the user display file", templ,
     displayChannel},
    {Step::CopyTemplate, "copy the template", templ, 0},
    {Step::CloseChannels, "close channels 1 to 5", templ, 0},
    {Step::EndOfRun, "end of run: close what is still open", noTrap, 0, true},
    {Step::ExitMessage, "exit message", noTrap, 0, true},
};

// Returned for a step without a row, so that planOf can give a reference even for Step::None; its
// title is empty and its channel 0.
constexpr StepPlan noStep{};

}  // namespace

std::span<const StepPlan> runSteps() {
    return steps;
}

const StepPlan& planOf(Step step) {
    const auto* found = std::find_if(std::begin(steps), std::end(steps),
                                     [step](const StepPlan& plan) { return plan.step == step; });
    return found == std::end(steps) ? noStep : *found;
}

std::string_view stepTitle(Step step) {
    return planOf(step).title;
}

Step stepSetting(Trap trap) {
    // Without this test Trap::None would match the Banner row. DropFileTrap gives SetDropFileTrap,
    // whose row comes before OpenDropFile.
    if (trap == Trap::None)
        return Step::None;
    // The first step under a trap is the one that sets it.
    const auto* found =
        std::find_if(std::begin(steps), std::end(steps),
                     [trap](const StepPlan& plan) { return plan.trap == trap && !plan.keepsTrap; });
    return found == std::end(steps) ? Step::None : found->step;
}

int channelOpenedAt(Step step) {
    return planOf(step).channel;
}

}  // namespace greldock
