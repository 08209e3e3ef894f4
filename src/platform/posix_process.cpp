#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host_process.h"
#include "platform/posix_calls.h"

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

void pause(long milliseconds) {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // An interrupted sleep leaves the time still to wait in wait.
    withoutInterruption([&] { return static_cast<long>(nanosleep(&wait, &wait)); });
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
    while (!bytes.empty()) {
        long written =
            withoutInterruption([&] { return ::write(STDOUT_FILENO, bytes.data(), bytes.size()); });
        if (written <= 0)
            return;  // a refused console write is dropped without notice
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PosixProcess::ignoreInterruptKeys() {
    if (interruptKeysIgnored)
        return;
    ignoreSignal(SIGINT, &savedInterrupt);
    ignoreSignal(SIGQUIT, &savedQuit);
    // A reader that closes a pipe on standard output must not cut the run short.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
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
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    pause(500);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key;
    withoutInterruption([&] { return ::read(STDIN_FILENO, &key, 1); });
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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
