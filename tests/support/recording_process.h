#pragma once

#include <string>
#include <string_view>

#include "platform/host_process.h"

namespace greldock::testing {

// A process with no real terminal behind it unless told otherwise: it keeps
// what is written to standard output and counts the key prompts and the
// changes of the interrupt keys, without touching the host. Tests use it to
// see what a run shows, and set its knobs to play a terminal, a refused hold
// of hang-ups or a set-ID start.
class RecordingProcess final : public HostProcess {
  public:
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    TerminalSize size;
    std::string output;
    std::string errors;  // what is written to standard error
    int keyPrompts = 0;
    bool interruptKeysIgnored = false;
    int interruptKeysRestored = 0;
    bool holdRefused = false;
    bool hangUpsHeld = false;
    bool setIdElevated = false;

    bool standardInputIsTerminal() override { return inputIsTerminal; }
    bool standardOutputIsTerminal() override { return outputIsTerminal; }
    TerminalSize terminalSize() override { return size; }
    void writeOutput(std::string_view bytes) override { output += bytes; }
    void writeError(std::string_view bytes) override { errors += bytes; }
    void ignoreInterruptKeys() override { interruptKeysIgnored = true; }
    void restoreInterruptKeys() override { ++interruptKeysRestored; }
    bool holdHangUps() override {
        hangUpsHeld = !holdRefused;
        return hangUpsHeld;
    }
    void releaseHangUps() override { hangUpsHeld = false; }
    void awaitKeyPress() override { ++keyPrompts; }
    bool elevatedBySetId() override { return setIdElevated; }
};

}  // namespace greldock::testing
