#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix_calls.h"
#include "platform/posix_host.h"

namespace greldock {

namespace {

// The dispositions in force before the run, put back at its end.
struct sigaction savedInterrupt;
struct sigaction savedQuit;
bool interruptKeysIgnored = false;

void ignoreSignal(int number, struct sigaction* saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(number, &ignore, saved);
}

sigset_t hangUpSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// The hang-up that came while the key prompt waited, or 0.
volatile sig_atomic_t hangUpDuringPrompt = 0;

void noteHangUp(int number) {
    hangUpDuringPrompt = number;
}

// While the key prompt waits, a hang-up is caught rather than taken, so that
// the terminal is put back before the process ends by it.
class HangUpsCaught {
  public:
    HangUpsCaught() {
        sigset_t signals = hangUpSignals();
        sigprocmask(SIG_BLOCK, &signals, &before_);
        waiting_ = before_;
        sigdelset(&waiting_, SIGHUP);
        sigdelset(&waiting_, SIGTERM);
        hangUpDuringPrompt = 0;
        struct sigaction note {};
        note.sa_handler = noteHangUp;
        sigemptyset(&note.sa_mask);
        sigaction(SIGHUP, &note, &savedHangUp_);
        sigaction(SIGTERM, &note, &savedTerminate_);
    }
    HangUpsCaught(const HangUpsCaught&) = delete;
    HangUpsCaught& operator=(const HangUpsCaught&) = delete;
    // The hang-up, if one came, now takes the action it had before the prompt.
    ~HangUpsCaught() {
        sigaction(SIGHUP, &savedHangUp_, nullptr);
        sigaction(SIGTERM, &savedTerminate_, nullptr);
        if (hangUpDuringPrompt != 0)
            raise(hangUpDuringPrompt);
        sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    bool hungUp() const { return hangUpDuringPrompt != 0; }
    // Waits until standard input has a byte or the time is up (null: no
    // limit); false at once when a hang-up comes.
    bool waitFor(bool input, timespec* limit) const {
        for (;;) {
            fd_set ready;
            FD_ZERO(&ready);
            if (input)
                FD_SET(STDIN_FILENO, &ready);
            int count = pselect(input ? STDIN_FILENO + 1 : 0, input ? &ready : nullptr, nullptr,
                                nullptr, limit, &waiting_);
            if (count >= 0)
                return !hungUp();
            if (errno != EINTR || hungUp())
                return false;
        }
    }

  private:
    sigset_t before_{};
    sigset_t waiting_{};
    struct sigaction savedHangUp_ {};
    struct sigaction savedTerminate_ {};
};

// Pauses; false when a hang-up cut the pause short. Keys typed meanwhile wait unread.
bool pause(const HangUpsCaught& hangUps, long milliseconds) {
    // Another signal can cut a pause short once or twice; a hang-up ends it.
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    long endNanoseconds = end.tv_nsec + milliseconds * 1000000L;
    end.tv_sec += endNanoseconds / 1000000000L;
    end.tv_nsec = endNanoseconds % 1000000000L;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long left = (end.tv_sec - now.tv_sec) * 1000000000L + (end.tv_nsec - now.tv_nsec);
        if (left <= 0)
            return true;
        timespec limit{left / 1000000000L, left % 1000000000L};
        if (!hangUps.waitFor(false, &limit))
            return false;
    }
}

void writeEverything(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        long written =
            withoutInterruption([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
        if (written <= 0)
            return;  // a refused console write is dropped without notice
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

bool PosixProcess::standardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool PosixProcess::standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

TerminalSize PosixProcess::terminalSize() {
    TerminalSize size;
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        size.width = window.ws_col;
        size.height = window.ws_row;
    }
    return size;
}

void PosixProcess::writeOutput(std::string_view bytes) {
    writeEverything(STDOUT_FILENO, bytes);
}

void PosixProcess::writeError(std::string_view bytes) {
    writeEverything(STDERR_FILENO, bytes);
}

void PosixProcess::ignoreInterruptKeys() {
    if (interruptKeysIgnored)
        return;
    ignoreSignal(SIGINT, &savedInterrupt);
    ignoreSignal(SIGQUIT, &savedQuit);
    // A reader that closes a pipe on standard output must not cut the run
    // short, and a write past a file-size limit fails as a full disk does.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
    interruptKeysIgnored = true;
}

void PosixProcess::restoreInterruptKeys() {
    if (!interruptKeysIgnored)
        return;
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    interruptKeysIgnored = false;
}

bool PosixProcess::holdHangUps() {
    sigset_t signals = hangUpSignals();
    return sigprocmask(SIG_BLOCK, &signals, nullptr) == 0;
}

void PosixProcess::releaseHangUps() {
    sigset_t signals = hangUpSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void PosixProcess::awaitKeyPress() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A hang-up ends the wait at once; the terminal is put back before it
    // ends the process.
    HangUpsCaught hangUps;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (pause(hangUps, 500)) {
        tcflush(STDIN_FILENO, TCIFLUSH);
        char key;
        if (hangUps.waitFor(true, nullptr))
            withoutInterruption([&] { return ::read(STDIN_FILENO, &key, 1); });
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// The ids never change while the program runs, so they are asked once.
bool PosixProcess::elevatedBySetId() {
    if (!elevated_) {
        uid_t realUser = 0, effectiveUser = 0, savedUser = 0;
        gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
        // One call for each kind of id rather than one for each id.
        getresuid(&realUser, &effectiveUser, &savedUser);
        getresgid(&realGroup, &effectiveGroup, &savedGroup);
        elevated_ = realUser != effectiveUser || realGroup != effectiveGroup;
    }
    return *elevated_;
}

std::unique_ptr<HostProcess> nativeProcess() {
    return std::make_unique<PosixProcess>();
}

std::vector<std::string> programArguments(int argc, char** argv) {
    if (argc <= 1)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace greldock
