#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/sample_bbs.h"
#include "support/spawn_options.h"
#include "support/temp_tree.h"

namespace greldock::testing {
namespace {

// A run whose exit itself fails: the template name is so long that the exit's
// first message line cannot be built, so the failure is untrapped.
void writeTreeWithAnUntrappedFailure(const TempTree& tree) {
    tree.writeFile("tribbs/greldock.cfg", "C:\\BBS\r\n10\r\n" + std::string(32760, 'A') + "\r\n");
    std::vector<std::string> fields(21, "x");
    fields[3] = "10";
    tree.writeFile("BBS/TRIBBS.SYS", crlfLines(fields));
    tree.makeDirectory("BBS/DISPLAY");
}

class Terminal {
  public:
    explicit Terminal(const std::string& driveC) {
        ProgramCommand command = builtProgramCommand(GRELDOCK_BINARY);
        ProcessCall call;
        call.program = command.path;
        call.arguments = command.arguments;
        call.environment = {{"GRELDOCK_DRIVE_C=" + driveC}};
        call.workingDirectory = driveC;
        call.onTerminal = true;
        RunningProcess started = startProcess(call);
        child_ = static_cast<pid_t>(started.id);
        master_ = started.terminal;
    }
    ~Terminal() {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitForChild(child_);
        }
        if (master_ >= 0)
            close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads what the program shows until a text appears or time runs out.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (shown_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait{master_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            ssize_t got = read(master_, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            shown_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }
    void type(const std::string& keys) const {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    void signal(int number) const { kill(child_, number); }
    bool running() {
        if (std::optional<SpawnedRun> ended = childIfEnded(child_))
            record(*ended);
        return !exited_;
    }
    // Waits for the program's end and gives its status, or -1 after the limit.
    int exitStatus(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exited_ ? status_ : -1;
    }
    const std::string& shown() const { return shown_; }
    // The signal that ended the program, 0 when it exited or still runs.
    int endingSignal() const { return signal_; }
    // The terminal's modes as the program left them.
    termios modes() const {
        termios modes{};
        tcgetattr(master_, &modes);
        return modes;
    }

  private:
    void record(const SpawnedRun& ended) {
        exited_ = true;
        status_ = ended.exitStatus;
        signal_ = ended.endingSignal;
    }

    int master_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    int status_ = -1;
    int signal_ = 0;
    std::string shown_;
};

TEST(KeyPrompt, AnUntrappedFailureOnATerminalWaitsForAKeyAndIgnoresInterruptKeys) {
    TempTree tree;
    writeTreeWithAnUntrappedFailure(tree);
    Terminal terminal(tree.root());
    ASSERT_TRUE(terminal.waitFor("Hit any key to return to system", std::chrono::seconds(10)))
        << terminal.shown();
    EXPECT_NE(terminal.shown().find("Illegal function call in line No line number in module "
                                    "GRELDOCK at address "),
              std::string::npos);

    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past the pause before the wait
    terminal.signal(SIGINT);
    terminal.signal(SIGQUIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(terminal.running()) << "an interrupt key ended the prompt";

    terminal.type("x");
    EXPECT_EQ(terminal.exitStatus(std::chrono::seconds(10)), 255);
}

struct PromptHangUp {
    const char* label;
    int signal;
    std::chrono::milliseconds after;  // after the prompt shows: in its pause, or in the wait
};

const PromptHangUp promptHangUps[] = {
    {"sighup_in_the_pause", SIGHUP, std::chrono::milliseconds(0)},
    {"sighup_in_the_wait", SIGHUP, std::chrono::milliseconds(700)},
    {"sigterm_in_the_wait", SIGTERM, std::chrono::milliseconds(700)},
};

void PrintTo(const PromptHangUp& hangUp, std::ostream* out) {
    *out << hangUp.label;
}

class KeyPromptHangUp : public ::testing::TestWithParam<PromptHangUp> {};

// The caller who dropped carrier presses no key: a hang-up ends the prompt at
// once, with the terminal put back as it was.
TEST_P(KeyPromptHangUp, EndsTheProgramAtOnceAndPutsTheTerminalBack) {
    const PromptHangUp& hangUp = GetParam();
    TempTree tree;
    writeTreeWithAnUntrappedFailure(tree);
    Terminal terminal(tree.root());
    ASSERT_TRUE(terminal.waitFor("Hit any key to return to system", std::chrono::seconds(10)))
        << terminal.shown();
    std::this_thread::sleep_for(hangUp.after);
    terminal.signal(hangUp.signal);
    // Far above the moment it takes, so that a loaded machine cannot fail it.
    terminal.exitStatus(std::chrono::seconds(5));
    EXPECT_EQ(terminal.endingSignal(), hangUp.signal) << "still waiting for a key";
    termios modes = terminal.modes();
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyPromptHangUp, ::testing::ValuesIn(promptHangUps),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.label); });

TEST(KeyPrompt, DoesNotAppearWhenStandardOutputIsRedirected) {
    TempTree tree;
    writeTreeWithAnUntrappedFailure(tree);
    ProgramRun run = runProgram(tree.root());
    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_NE(run.output.find("Illegal function call in line"), std::string::npos);
    EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace greldock::testing
