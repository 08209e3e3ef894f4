#pragma once

#include <string_view>

#include "platform/host_files.h"
#include "platform/host_process.h"

namespace greldock {

// The process as the notice run sees it inside greldock-door: no terminal
// anywhere, so the console writes plain bytes and no key is ever awaited, and
// every byte meant for standard output goes to the screen log instead (a file,
// or standard error), because a BBS may have joined standard output to the
// caller's line. The interrupt keys and the hang-ups are the real process's.
class DoorProcess final : public HostProcess {
  public:
    DoorProcess(HostFiles& files, int screenDescriptor, HostProcess& interrupts)
        : files_(files), screen_(screenDescriptor), interrupts_(interrupts) {}

    bool standardInputIsTerminal() override { return false; }
    bool standardOutputIsTerminal() override { return false; }
    TerminalSize terminalSize() override { return {}; }
    // A refused write is dropped, as a refused console write is.
    void writeOutput(std::string_view bytes) override;
    // The run has no standard error of its own here: it shares the screen log.
    void writeError(std::string_view bytes) override { writeOutput(bytes); }
    void ignoreInterruptKeys() override { interrupts_.ignoreInterruptKeys(); }
    void restoreInterruptKeys() override { interrupts_.restoreInterruptKeys(); }
    bool holdHangUps() override { return interrupts_.holdHangUps(); }
    void releaseHangUps() override { interrupts_.releaseHangUps(); }
    void awaitKeyPress() override {}
    bool elevatedBySetId() override { return interrupts_.elevatedBySetId(); }

  private:
    HostFiles& files_;
    int screen_;
    HostProcess& interrupts_;
};

// Writes all the bytes to a descriptor through the seam, going on after a
// short write. Gives 0, or the host's error (ENOSPC when the host stopped
// taking bytes without one).
int writeAll(HostFiles& files, int descriptor, std::string_view bytes);

}  // namespace greldock
