#include "door/door_options.h"

#include <charconv>

namespace greldock {

namespace {

// The longest socket number taken: a handle of a 64-bit host in decimal.
constexpr std::size_t maxSocketDigits = 20;

std::optional<int> parseWhole(std::string_view text, int highest) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > highest)
        return std::nullopt;
    return number;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The words of a command line sorted into options and the names after them,
// with the first thing found wrong.
class CommandReader {
  public:
    explicit CommandReader(DoorCommand& command) : command_(command) {}

    void refuse(std::string refusal) {
        if (refusal_.empty())
            refusal_ = std::move(refusal);
    }
    const std::string& refusal() const { return refusal_; }

    // Takes the value of one of the options that take one.
    void takeValue(std::string_view option, std::string_view value) {
        DoorOptions& options = command_.options;
        if (option == "--format") {
            options.format = formatFromChoice(value);
            if (!options.format)
                refuse("unknown format " + quoted(value) + ": choose tribbs, door or door32");
        } else if (option == "--screen" || option == "--history") {
            if (value.empty())
                refuse(std::string(option) + " needs a file name");
            else
                (option == "--screen" ? options.screenPath : options.historyPath) =
                    std::string(value);
        } else if (option == "--wait") {
            std::optional<int> seconds = parseWhole(value, maxWaitSeconds);
            if (!seconds)
                refuse("--wait takes whole seconds from 0 to " + std::to_string(maxWaitSeconds) +
                       ", not " + quoted(value));
            else
                options.waitSeconds = *seconds;
        } else if (option == "--node") {
            optionNode_ = nodeNumber(value, "--node takes");
        }
    }

    void addName(std::string_view name) { names_.push_back(name); }

    // The drop file, then the node number and the socket number a board such
    // as Magicka appends; the socket is the board's business, not the door's.
    void readNames() {
        if (names_.empty()) {
            refuse("no drop file named");
            return;
        }
        if (names_[0].empty())
            refuse("the drop file's name is empty");
        command_.options.dropFile = std::string(names_[0]);
        std::optional<int> namedNode;
        if (names_.size() > 1) {
            if (!allDigits(names_[1])) {
                refuse("one drop file only, not also " + quoted(names_[1]));
                return;
            }
            namedNode = nodeNumber(names_[1], "the node number after the drop file is");
        }
        if (names_.size() > 2 && (!allDigits(names_[2]) || names_[2].size() > maxSocketDigits))
            refuse("after the node number comes only the socket number, not " + quoted(names_[2]));
        if (names_.size() > 3)
            refuse("nothing comes after the socket number, not " + quoted(names_[3]));
        if (optionNode_ && namedNode && *optionNode_ != *namedNode)
            refuse("--node " + std::to_string(*optionNode_) + " and node " +
                   std::to_string(*namedNode) + " after the drop file differ");
        command_.options.node = optionNode_ ? optionNode_ : namedNode;
    }

    // Puts the node number in place of each pattern; a path whose pattern
    // cannot be filled is refused, and a screen log dropped, never opened as spelled.
    void fillNodePatterns() {
        DoorOptions& options = command_.options;
        fill(options.dropFile, "the drop file");
        if (options.screenPath && !fill(*options.screenPath, "--screen"))
            options.screenPath.reset();
        if (options.historyPath)
            fill(*options.historyPath, "--history");
    }

  private:
    std::optional<int> nodeNumber(std::string_view text, const std::string& what) {
        std::optional<int> node = parseWhole(text, maxNodeNumber);
        if (!node)
            refuse(what + " a node number from 0 to " + std::to_string(maxNodeNumber) + ", not " +
                   quoted(text));
        return node;
    }

    bool fill(std::string& path, const std::string& what) {
        std::size_t at = path.find(nodePattern);
        if (at == std::string::npos)
            return true;
        if (!command_.options.node) {
            refuse(std::string(nodePattern) + " in " + what +
                   " needs the node number: give --node N or the number after the drop file");
            return false;
        }
        const std::string number = std::to_string(*command_.options.node);
        for (; at != std::string::npos; at = path.find(nodePattern, at + number.size()))
            path.replace(at, nodePattern.size(), number);
        return true;
    }

    DoorCommand& command_;
    std::string refusal_;
    std::vector<std::string_view> names_;
    std::optional<int> optionNode_;
};

bool takesValue(std::string_view argument) {
    return argument == "--format" || argument == "--screen" || argument == "--history" ||
           argument == "--wait" || argument == "--node";
}

}  // namespace

DoorCommand parseDoorCommand(const std::vector<std::string_view>& arguments) {
    DoorCommand command;
    CommandReader reader(command);
    // The whole line is read even past a wrong word, so that the refusal can
    // still go to the screen log the line names.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if ((argument == "--help" || argument == "--version") && reader.refusal().empty()) {
            command.kind =
                argument == "--help" ? DoorCommand::Kind::Help : DoorCommand::Kind::Version;
            return command;
        }
        if (takesValue(argument)) {
            if (i + 1 == arguments.size())
                reader.refuse(std::string(argument) + " needs a value");
            else
                reader.takeValue(argument, arguments[++i]);
        } else if (argument.size() > 1 && argument[0] == '-') {
            reader.refuse("unknown option " + quoted(argument));
        } else {
            reader.addName(argument);
        }
    }
    reader.readNames();
    reader.fillNodePatterns();
    command.kind = reader.refusal().empty() ? DoorCommand::Kind::Run : DoorCommand::Kind::Wrong;
    command.refusal = reader.refusal();
    return command;
}

}  // namespace greldock
