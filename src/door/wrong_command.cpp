/*
 * Builds the whole refusal as one text with bare line feeds, turns these into CR LF and appends it
 * to the screen log in a single write.
 */
#include "door/wrong_command.h"

#include <string>

#include "door/door_process.h"

namespace greldock {

namespace {

// The log's lines end as the screen's do.
std::string logLines(std::string_view text) {
    // "a\nb" becomes "a\r\nb".
    std::string lines;
    for (char byte : text) {
        if (byte == '\n')
            lines += '\r';
        lines += byte;
    }
    return lines;
}

std::string commandLine(const std::vector<std::string_view>& arguments) {
    // Quotes show where each argument starts and ends: x and an empty one give command line: "x"
    // "".
    std::string words = "command line:";
    for (std::string_view argument : arguments) words += " \"" + std::string(argument) + "\"";
    return words;
}

}  // namespace

bool logWrongCommand(DoorHost& host, const DoorCommand& command,
                     const std::vector<std::string_view>& arguments) {
    if (!command.options.screenPath)
        return false;
    HostResult opened = host.directories.openForAppending(*command.options.screenPath);
    if (!opened.ok())
        return false;
    const int log = static_cast<int>(opened.value);
    std::string text = host.clock.timeStamp() + " " + commandLine(arguments) + "\n" +
                       std::string(doorMessagePrefix) + command.refusal + "\n" +
                       std::string(doorUsage);
    // One write, so that another node's lines never come between these.
    int error = writeAll(host.files, log, logLines(text));
    // Closed before the write's result is looked at, so a failed write leaves no descriptor open.
    host.files.close(log);
    return error == 0;
}

}  // namespace greldock
