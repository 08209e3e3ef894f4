#pragma once

#include <string>

#include "platform/host_process.h"

namespace greldock::testing {

// A process without a real terminal: records what the run writes to standard
// output and whether it asked for a key.
class RecordingProcess final : public HostProcess {
  public:
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    TerminalSize size;
    std::string output;
    int keyPrompts = 0;
    bool interruptKeysIgnored = false;
    int interruptKeysRestored = 0;

    bool standardInputIsTerminal() override { return inputIsTerminal; }
    bool standardOutputIsTerminal() override { return outputIsTerminal; }
    TerminalSize terminalSize() override { return size; }
    void writeOutput(std::string_view bytes) override { output += bytes; }
    void ignoreInterruptKeys() override { interruptKeysIgnored = true; }
    void restoreInterruptKeys() override { ++interruptKeysRestored; }
    void awaitKeyPress() override { ++keyPrompts; }
};

}  // namespace greldock::testing
