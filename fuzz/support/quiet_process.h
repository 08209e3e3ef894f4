#pragma once

#include <string>

#include "platform/host_process.h"

namespace greldock::fuzzing {

// A process without a terminal: keeps what the run writes to standard output
// and never waits for a key.
class QuietProcess final : public HostProcess {
  public:
    std::string output;
    int keyPrompts = 0;

    bool standardInputIsTerminal() override { return false; }
    bool standardOutputIsTerminal() override { return false; }
    TerminalSize terminalSize() override { return {}; }
    void writeOutput(std::string_view bytes) override { output += bytes; }
    void ignoreInterruptKeys() override {}
    void restoreInterruptKeys() override {}
    void awaitKeyPress() override { ++keyPrompts; }
};

}  // namespace greldock::fuzzing
