#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/host_process.h"

namespace greldock {

// The program's only output to the person at the machine: text in colour at a
// cursor, or plain bytes on standard output when that is redirected.
class Console {
  public:
    virtual ~Console() = default;

    // Raises 5 "Illegal function call" for a foreground outside 0..31 or a
    // background outside 0..15, and keeps the colour in force.
    virtual void setColor(std::int16_t foreground, std::int16_t background) = 0;
    // Writes a text at the cursor without a line end.
    virtual void putText(std::string_view text) = 0;
    // putText of the text, then a line end.
    virtual void putLine(std::string_view text) = 0;
    // Called once at the very end of the run: leaves the terminal fit for the shell.
    virtual void finish() = 0;
};

// The console the host calls for: plain bytes when standard output is
// redirected, the terminal otherwise.
std::unique_ptr<Console> openConsole(HostProcess& process);

}  // namespace greldock
