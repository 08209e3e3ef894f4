/*
 * Turns the argument list into one command: run with options, help, version, or a refusal with its
 * reason. Arguments are taken left to right and the first refusal ends the parse; the check that
 * spans two options waits until all have been read.
 */
#include "check/check_options.h"

#include <algorithm>

#include "failure/problem.h"

namespace greldock {

namespace {

constexpr std::string_view rawOption = "--show=raw";

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Takes the value of --dropfile or --format.
Problem takeDoorValue(std::string_view option, std::string_view value, CheckOptions& options) {
    // Created by whichever option comes first and then shared, so the two may come in either
    // order.
    if (!options.door)
        options.door.emplace();
    if (option == "--format") {
        options.door->format = formatFromChoice(value);
        if (!options.door->format)
            return Problem("unknown format " + quoted(value) + ": choose tribbs, door or door32");
        return {};
    }
    if (value.empty())
        return Problem("the drop file's name is empty");
    options.door->dropFile = std::string(value);
    return {};
}

CheckCommand refused(std::string refusal) {
    CheckCommand command;
    command.kind = CheckCommand::Kind::Wrong;
    command.refusal = std::move(refusal);
    return command;
}

}  // namespace

CheckCommand parseCheckCommand(const std::vector<std::string_view>& arguments) {
    CheckCommand command;
    CheckOptions& options = command.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Returns at once, so later arguments go unchecked, while a wrong one before it is still
        // refused.
        if (argument == "--help" || argument == "--version") {
            command.kind =
                argument == "--help" ? CheckCommand::Kind::Help : CheckCommand::Kind::Version;
            return command;
        }
        if (argument == "--show") {
            options.showFiles = true;
        } else if (argument == rawOption || argument.starts_with(std::string(rawOption) + ":")) {
            // The cut is capped at the argument's length: "--show=raw" has 10 characters and gives
            // an empty name, "--show=raw:a.bbs" is cut at 11 and gives "a.bbs".
            options.raw = true;
            options.rawName =
                std::string(argument.substr(std::min(argument.size(), rawOption.size() + 1)));
        } else if (argument == "--dropfile" || argument == "--format") {
            if (i + 1 == arguments.size())
                return refused(std::string(argument) + " needs a value");
            // The next argument is taken as the value whatever it looks like: "--dropfile --show"
            // names a file "--show".
            if (Problem wrong = takeDoorValue(argument, arguments[++i], options))
                return refused(wrong.reason());
        } else {
            return refused("unknown argument " + quoted(argument));
        }
    }
    // An empty name was refused earlier, so here it means --format came alone.
    if (options.door && options.door->dropFile.empty())
        return refused("--format is for a drop file: name it with --dropfile");
    command.kind = CheckCommand::Kind::Run;
    return command;
}

}  // namespace greldock
