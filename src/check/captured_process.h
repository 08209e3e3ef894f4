#pragma once

#include <string>

#include "platform/host_process.h"

namespace greldock {

// The process as a dry run gives it to the run: no terminal on either side, so
// the console writes plain bytes and no key is ever awaited, and everything
// written to standard output is kept. The interrupt keys are left alone.
class CapturedProcess final : public HostProcess {
  public:
    bool standardInputIsTerminal() override { return false; }
    bool standardOutputIsTerminal() override { return false; }
    TerminalSize terminalSize() override { return {}; }
    void writeOutput(std::string_view bytes) override { output_ += bytes; }
    void ignoreInterruptKeys() override {}
    void restoreInterruptKeys() override {}
    void awaitKeyPress() override {}

    const std::string& output() const { return output_; }

  private:
    std::string output_;
};

}  // namespace greldock
