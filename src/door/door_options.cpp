#include "door/door_options.h"

#include <charconv>

namespace greldock {

namespace {

DoorCommand wrong(std::string refusal) {
    DoorCommand command;
    command.kind = DoorCommand::Kind::Wrong;
    command.refusal = std::move(refusal);
    return command;
}

std::optional<int> parseSeconds(std::string_view text) {
    int seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > maxWaitSeconds)
        return std::nullopt;
    return seconds;
}

}  // namespace

DoorCommand parseDoorCommand(const std::vector<std::string_view>& arguments) {
    DoorCommand command;
    command.kind = DoorCommand::Kind::Run;
    bool haveDropFile = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "--version") {
            command.kind =
                argument == "--help" ? DoorCommand::Kind::Help : DoorCommand::Kind::Version;
            return command;
        }
        bool takesValue = argument == "--format" || argument == "--screen" || argument == "--wait";
        if (takesValue) {
            if (i + 1 == arguments.size())
                return wrong(std::string(argument) + " needs a value");
            std::string_view value = arguments[++i];
            if (argument == "--format") {
                command.options.format = formatFromChoice(value);
                if (!command.options.format)
                    return wrong("unknown format \"" + std::string(value) +
                                 "\": choose tribbs, door or door32");
            } else if (argument == "--screen") {
                if (value.empty())
                    return wrong("--screen needs a file name");
                command.options.screenPath = std::string(value);
            } else {
                std::optional<int> seconds = parseSeconds(value);
                if (!seconds)
                    return wrong("--wait takes whole seconds from 0 to " +
                                 std::to_string(maxWaitSeconds) + ", not \"" + std::string(value) +
                                 "\"");
                command.options.waitSeconds = *seconds;
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return wrong("unknown option \"" + std::string(argument) + "\"");
        if (haveDropFile)
            return wrong("one drop file only, not also \"" + std::string(argument) + "\"");
        if (argument.empty())
            return wrong("the drop file's name is empty");
        command.options.dropFile = std::string(argument);
        haveDropFile = true;
    }
    if (!haveDropFile)
        return wrong("no drop file named");
    return command;
}

}  // namespace greldock
