#pragma once

#include <string>
#include <string_view>

#include "platform/host_process.h"

namespace greldock {

// The process the dry run gives the run it watches: no terminal behind it, so
// no key is ever awaited and the console writes plain bytes, and what the run
// writes to standard output and standard error is kept for the report. It
// touches nothing of the host's.
class RecordingProcess final : public HostProcess {
  public:
    std::string output;
    std::string errors;  // what is written to standard error

    bool standardInputIsTerminal() override { return false; }
    bool standardOutputIsTerminal() override { return false; }
    TerminalSize terminalSize() override { return {}; }
    void writeOutput(std::string_view bytes) override { output += bytes; }
    void writeError(std::string_view bytes) override { errors += bytes; }
    void ignoreInterruptKeys() override {}
    void restoreInterruptKeys() override {}
    bool holdHangUps() override { return true; }
    void releaseHangUps() override {}
    void awaitKeyPress() override {}
    bool elevatedBySetId() override { return false; }
};

}  // namespace greldock
