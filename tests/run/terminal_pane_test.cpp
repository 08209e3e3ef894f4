/*
 * Runs the built program in a tmux pane of 80 by 25 and checks the text and colours that a
 * terminal really shows. TmuxServer starts the pane's shell command and captures the screen,
 * parsePane turns the capture into rows of coloured cells, and the row helpers compare them. The
 * command runs on its own after start returns, so the test polls until the marker printed behind
 * the program appears. Without tmux the test is skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "run/exits.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

using testing::TempTree;

struct CommandRun {
    int status = -1;
    std::string output;
};

// Runs a program found on PATH with its standard output captured.
CommandRun runCommand(const std::vector<std::string>& arguments) {
    testing::ProcessCall call;
    call.arguments = arguments;
    testing::SpawnedRun run = testing::spawnProcess(call);
    return {run.exitStatus, std::move(run.output)};
}

// Asking for the version needs no server. A status other than 0 is taken to mean that tmux cannot
// be used.
bool tmuxInstalled() {
    return runCommand({"tmux", "-V"}).status == 0;
}

// For the shell: nothing inside single quotes is expanded. The text must not hold a single quote
// itself, which would end the quoting early.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// One cell of the pane as tmux reports it: the glyph and the SGR colours in
// force for it (39 and 49 are the terminal's own colours).
struct PaneCell {
    char glyph = ' ';
    int foreground = 39;
    int background = 49;
};

// Updates the pen from the parameters between "ESC[" and "m". "1;31" gives the codes 1 and 31: the
// first matches no branch and is ignored, the second sets the foreground.
void applySgr(const std::string& parameters, PaneCell& pen) {
    std::vector<int> codes;
    std::size_t start = 0;
    // The <= lets an empty string through once. It yields one empty code, which counts as 0, so
    // "ESC[m" resets the colours as it does on a terminal.
    while (start <= parameters.size()) {
        std::size_t end = parameters.find(';', start);
        if (end == std::string::npos)
            end = parameters.size();
        std::string code = parameters.substr(start, end - start);
        codes.push_back(code.empty() ? 0 : std::stoi(code));
        start = end + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        if (code == 0) {
            pen.foreground = 39;
            pen.background = 49;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
            pen.foreground = code;
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
            pen.background = code;
        } else if (code == 38 || code == 48) {
            // Steps over the two codes that follow. In "38;5;31" the 31 is a palette index and
            // would otherwise be taken for red.
            i += 2;  // an indexed colour: not one the program uses
        }
    }
}

// Parses `capture-pane -e -p` output: one line per row, SGR sequences between cells.
std::vector<std::vector<PaneCell>> parsePane(const std::string& capture) {
    // A line feed opens a new row, so a capture that ends in one gives an empty row at the end.
    std::vector<std::vector<PaneCell>> rows(1);
    // The pen lives outside the loop because a colour stays in force across cells and rows until
    // the next sequence changes it.
    PaneCell pen;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        char byte = capture[i];
        if (byte == '\n') {
            rows.emplace_back();
        } else if (byte == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            // Finds the letter that ends the sequence. Sequences other than "m" are skipped, and
            // one cut off by the end of the capture ends the parsing.
            std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
            if (end == std::string::npos)
                break;
            if (capture[end] == 'm')
                applySgr(capture.substr(i + 2, end - i - 2), pen);
            i = end;
        } else {
            // One byte makes one cell, so columns are right only for rows of single-byte
            // characters.
            PaneCell cell = pen;
            cell.glyph = byte;
            rows.back().push_back(cell);
        }
    }
    return rows;
}

std::string rowText(const std::vector<PaneCell>& row) {
    std::string text;
    for (const PaneCell& cell : row) text += cell.glyph;
    // For a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, which leaves an
    // empty text.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The colour of every non-blank cell from `first` (counted from 1) to `last`.
void expectForeground(const std::vector<PaneCell>& row, std::size_t first, std::size_t last,
                      int foreground, const char* what) {
    // Keeps the index below within the row. A failure here leaves this helper only, and the
    // calling test goes on.
    ASSERT_GE(row.size(), last) << what;
    for (std::size_t column = first; column <= last; ++column) {
        if (row[column - 1].glyph == ' ')
            continue;
        EXPECT_EQ(row[column - 1].foreground, foreground) << what << ", column " << column;
        EXPECT_EQ(row[column - 1].background, 40) << what << ", column " << column;
    }
}

// A tmux server of the test's own, on its own socket, gone when the test ends.
class TmuxServer {
  public:
    explicit TmuxServer(const std::string& socket) : socket_(socket) {}
    // Also ends the shell still sleeping in the pane. The result is ignored, so a server that
    // never started does no harm here.
    ~TmuxServer() { runCommand({"tmux", "-S", socket_, "kill-server"}); }
    // A copy would kill the same server when it went out of scope.
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    bool start(const std::string& command) {
        // The empty configuration keeps the user's own tmux settings out, and -d needs no terminal
        // to attach to. Status 0 says that the session exists, not that the command has finished.
        return runCommand({"tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x",
                           "80", "-y", "25", command})
                   .status == 0;
    }
    std::string capture() {
        return runCommand({"tmux", "-S", socket_, "capture-pane", "-e", "-p"}).output;
    }

  private:
    std::string socket_;
};

TEST(TerminalPane, MissingConfigurationShowsTheBannerAndExitInColourAndLeavesThePromptPlain) {
    if (!tmuxInstalled()) {
        GTEST_SKIP() << "tmux is not installed: the run on a real terminal is not checked";
    }
    TempTree drive;
    TempTree sockets;
    // Declared after both trees, so the server is stopped before the directory with its socket is
    // removed.
    TmuxServer tmux(sockets.path("tmux.socket"));
    const std::string prompt = "PROMPT$";
    std::string program;
    for (const std::string& word : testing::builtProgramCommand(GRELDOCK_BINARY).arguments)
        program += quoted(word) + " ";
    // The semicolon lets printf report the program's status whatever it is, giving "status 0
    // PROMPT$ ". The sleep keeps the pane open for the capture, since tmux closes it when the
    // command ends.
    ASSERT_TRUE(tmux.start("cd " + quoted(drive.root()) +
                           " && GRELDOCK_DRIVE_C=" + quoted(drive.root()) + " " + program +
                           "; printf 'status %s " + prompt + " ' $?; sleep 60"));

    std::string capture;
    // Waits up to 200 times 50 ms, ten seconds, besides the time the captures take.
    for (int attempt = 0; attempt < 200; ++attempt) {
        capture = tmux.capture();
        if (capture.find(prompt) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(capture.find(prompt), std::string::npos) << capture;

    std::vector<std::vector<PaneCell>> rows = parsePane(capture);
    ASSERT_GE(rows.size(), 7u) << capture;
    std::string title(bannerTitle);
    EXPECT_EQ(rowText(rows[0]), title + std::string(bannerCredit));
    // The title fills columns 1 to 18 and the credit, with its leading blank, the 30 columns from
    // 19 to 48.
    expectForeground(rows[0], 1, 18, 96, "title in light cyan");
    expectForeground(rows[0], 19, 48, 35, "credit in magenta");
    EXPECT_EQ(rowText(rows[1]), std::string(bannerRights));
    expectForeground(rows[1], 1, bannerRights.size(), 93, "rights in yellow");
    EXPECT_EQ(rowText(rows[2]), "");
    EXPECT_EQ(rowText(rows[3]), "");
    EXPECT_EQ(rowText(rows[4]), "GRELDOCK.CFG not found.");
    expectForeground(rows[4], 1, 23, 91, "first exit line in light red");
    EXPECT_EQ(rowText(rows[5]), "Configuration file must be named GRELDOCK.CFG");
    expectForeground(rows[5], 1, 45, 91, "second exit line in light red");
    EXPECT_EQ(rowText(rows[6]), "status 0 " + prompt);
    // Without the reset at the end of the run, the shell's text would keep the light red of the
    // exit lines.
    for (const PaneCell& cell : rows[6]) {
        EXPECT_EQ(cell.foreground, 39) << "the shell's text after the run is in its own colour";
        EXPECT_EQ(cell.background, 49) << "the shell's text after the run is on its own background";
    }
}

}  // namespace
}  // namespace greldock
