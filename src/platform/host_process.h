#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace greldock {

struct TerminalSize {
    int width = 80;
    int height = 25;
};

// The process's side of the host: standard output, the terminal, the interrupt
// keys and the key prompt. Tests replace it to record what a run shows.
class HostProcess {
  public:
    virtual ~HostProcess() = default;

    virtual bool standardInputIsTerminal() = 0;
    virtual bool standardOutputIsTerminal() = 0;
    // The terminal's size; 80 by 25 when it cannot be told.
    virtual TerminalSize terminalSize() = 0;
    // Writes bytes to standard output. A refused write is ignored: the run goes on.
    virtual void writeOutput(std::string_view bytes) = 0;
    // Writes a program's own message bytes to standard error, as they are.
    // A refused write is ignored, as one to standard output is.
    virtual void writeError(std::string_view bytes) = 0;
    virtual void ignoreInterruptKeys() = 0;
    virtual void restoreInterruptKeys() = 0;
    // Holds the hang-up signals, SIGHUP and SIGTERM, so that one that comes
    // cannot cut a write short. False when the host refused: the run then goes
    // on as before, a hang-up ending it at once.
    virtual bool holdHangUps() = 0;
    // Lets the held hang-up signals through again: one that came meanwhile
    // now takes its default action, which ends the process.
    virtual void releaseHangUps() = 0;
    // Pauses briefly, discards typed-ahead keys, waits for one key without
    // echoing it, discards what follows, and leaves the terminal as it was.
    virtual void awaitKeyPress() = 0;
    // True when the process runs with rights its user was not given: its real
    // and effective user, or its real and effective group, differ, as they do
    // in a program installed set-user-ID or set-group-ID.
    virtual bool elevatedBySetId() = 0;
};

// Why a program will not run elevated: a user who starts a set-user-ID copy
// could make it read or write the owner's files through its paths.
inline constexpr std::string_view setIdRefusal =
    "refuses to run set-user-ID or set-group-ID: its real and effective user or group differ";

// The process side of the machine the program is built for.
std::unique_ptr<HostProcess> nativeProcess();
// A program's arguments after its name, spelled as the layer spells host
// paths: as given on POSIX, in UTF-8 from the wide command line on Windows,
// whose narrow arguments went through another code page.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace greldock
