// greldock-door's command line: today's forms, the node number that fills
// {node} in its paths (as an option or as a board such as Magicka appends it,
// with the socket number behind it), and the refusals, which keep the screen
// log when it needs nothing more.

#include "door/door_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace greldock {
namespace {

// One command line and the options it must give. Node and log paths are optionals, so an option
// left out (nullopt) stays apart from one that was given, and node 0, which the range allows,
// stays apart from no node.
struct AcceptedCase {
    const char* label;
    std::vector<std::string_view> arguments;
    std::string dropFile;
    std::optional<int> node;
    std::optional<std::string> screen;
    std::optional<std::string> history;
};

// The rows spell out the filled-in result. With --node 3, /log/h{node}-{node} must come out as
// /log/h3-3, so replacing just the first {node} would fail. With 2 and 17 behind the drop file, 2
// becomes the node, while 17 is accepted as the socket number and shows up in no checked field.
// 65535 is the top of the range; 65536 stands among the refusals below.
const AcceptedCase acceptedCases[] = {
    {"drop_file_alone", {"door.sys"}, "door.sys", std::nullopt, std::nullopt, std::nullopt},
    {"options_before_and_after",
     {"--screen", "s.log", "node1/DOOR.SYS", "--wait", "0"},
     "node1/DOOR.SYS",
     std::nullopt,
     "s.log",
     std::nullopt},
    {"node_option_fills_every_pattern",
     {"--node", "3", "--screen", "/log/n{node}.log", "--history", "/log/h{node}-{node}",
      "/bbs/node{node}/door.sys"},
     "/bbs/node3/door.sys",
     3,
     "/log/n3.log",
     "/log/h3-3"},
    {"node_and_socket_appended",
     {"--screen", "/log/node{node}.log", "/bbs/node{node}/door.sys", "2", "17"},
     "/bbs/node2/door.sys",
     2,
     "/log/node2.log",
     std::nullopt},
    {"node_appended_without_a_pattern",
     {"/bbs/node1/door.sys", "1"},
     "/bbs/node1/door.sys",
     1,
     std::nullopt,
     std::nullopt},
    {"node_given_both_ways_alike",
     {"--node", "4", "d{node}.sys", "4", "9"},
     "d4.sys",
     4,
     std::nullopt,
     std::nullopt},
    {"highest_node", {"--node", "65535", "n{node}"}, "n65535", 65535, std::nullopt, std::nullopt},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints. Without it a failure would dump the row's bytes.
void PrintTo(const AcceptedCase& accepted, std::ostream* out) {
    *out << accepted.label;
}

class DoorCommandLines : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(DoorCommandLines, GiveTheRunTheirFilesWithTheNodeFilledIn) {
    const AcceptedCase& accepted = GetParam();
    DoorCommand command = parseDoorCommand(accepted.arguments);
    // A refused line ends the test here, with the parser's own words as the reason, because its
    // options say nothing about the expected run.
    ASSERT_EQ(command.kind, DoorCommand::Kind::Run) << command.refusal;
    EXPECT_EQ(command.options.dropFile, accepted.dropFile);
    EXPECT_EQ(command.options.node, accepted.node);
    EXPECT_EQ(command.options.screenPath, accepted.screen);
    EXPECT_EQ(command.options.historyPath, accepted.history);
}

// The label becomes the end of the test's name. GoogleTest takes letters, digits and underscores
// there and no duplicates, so a new row needs its own label in that form.
INSTANTIATE_TEST_SUITE_P(Accepted, DoorCommandLines, ::testing::ValuesIn(acceptedCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

struct RefusedCase {
    const char* label;
    std::vector<std::string_view> arguments;
    const char* refusal;
    std::optional<std::string> screen;  // the log the refusal can still go to
};

// A wrong node does not cost the log its name if that name has no pattern: with 65536, s.log is
// kept. A log named /log/node{node}.log without a node gives no log, since there is nothing to
// fill in. In the last row the message must be about --bogus, the first word.
const RefusedCase refusedCases[] = {
    {"pattern_without_a_node",
     {"--screen", "/log/node1.log", "/bbs/node{node}/door.sys"},
     "{node} in the drop file needs the node number: give --node N or the number after the drop "
     "file",
     "/log/node1.log"},
    {"screen_pattern_without_a_node",
     {"--screen", "/log/node{node}.log", "door.sys"},
     "{node} in --screen needs the node number",
     std::nullopt},
    {"a_second_drop_file",
     {"door.sys", "door32.sys"},
     "one drop file only, not also \"door32.sys\"",
     std::nullopt},
    {"node_out_of_range",
     {"--screen", "s.log", "door.sys", "65536"},
     "the node number after the drop file is a node number from 0 to 65535, not \"65536\"",
     "s.log"},
    {"node_option_in_words",
     {"--node", "two", "door.sys"},
     "--node takes a node number from 0 to 65535, not \"two\"",
     std::nullopt},
    {"nodes_that_differ",
     {"--node", "1", "door.sys", "2"},
     "--node 1 and node 2 after the drop file differ",
     std::nullopt},
    {"socket_in_words",
     {"door.sys", "1", "tcp"},
     "after the node number comes only the socket number, not \"tcp\"",
     std::nullopt},
    {"more_after_the_socket",
     {"door.sys", "1", "17", "x"},
     "nothing comes after the socket number, not \"x\"",
     std::nullopt},
    // The log is found past the wrong word, node pattern and all.
    {"wrong_word_before_the_log",
     {"--wait", "soon", "--screen", "/log/node{node}.log", "/bbs/door.sys", "5", "17"},
     "--wait takes whole seconds from 0 to 86400, not \"soon\"",
     "/log/node5.log"},
    {"empty_history", {"--history", "", "door.sys"}, "--history needs a file name", std::nullopt},
    {"value_missing_at_the_end", {"door.sys", "--node"}, "--node needs a value", std::nullopt},
    {"first_wrong_word_named",
     {"--bogus", "--format", "x", "door.sys"},
     "unknown option \"--bogus\"",
     std::nullopt},
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.label;
}

class WrongDoorCommandLines : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WrongDoorCommandLines, SayWhatIsWrongAndKeepAUsableScreenLog) {
    const RefusedCase& refused = GetParam();
    DoorCommand command = parseDoorCommand(refused.arguments);
    ASSERT_EQ(command.kind, DoorCommand::Kind::Wrong);
    // The row holds the start of the message, so text the parser adds behind it does not fail the
    // test.
    EXPECT_TRUE(command.refusal.starts_with(refused.refusal)) << command.refusal;
    // For nullopt the path must be unset: an unfilled {node} pattern left in it would fail here.
    EXPECT_EQ(command.options.screenPath, refused.screen);
}

INSTANTIATE_TEST_SUITE_P(Refused, WrongDoorCommandLines, ::testing::ValuesIn(refusedCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

// The words are taken in order. --help settles the answer before --bogus is reached; the other way
// round, the wrong word wins.
TEST(DoorCommandLine, GivesTheHelpOnlyBeforeAWrongWord) {
    EXPECT_EQ(parseDoorCommand({"--help", "--bogus"}).kind, DoorCommand::Kind::Help);
    EXPECT_EQ(parseDoorCommand({"--bogus", "--help"}).kind, DoorCommand::Kind::Wrong);
}

}  // namespace
}  // namespace greldock
