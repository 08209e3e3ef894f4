#include <memory>

#include "console/console.h"
#include "console/plain_console.h"
#include "console/screen_console.h"
#include "console/terminal_surface.h"

namespace greldock {

namespace {

// The console's logic on a terminal; owns the surface it draws on.
class TerminalConsole final : public Console {
  public:
    explicit TerminalConsole(HostProcess& process)
        : surface_(process, process.terminalSize()), screen_(surface_, surface_.layout()) {}

    void setColor(std::int16_t foreground, std::int16_t background) override {
        screen_.setColor(foreground, background);
    }
    void putText(std::string_view text) override { screen_.putText(text); }
    void putLine(std::string_view text) override { screen_.putLine(text); }
    void finish() override { screen_.finish(); }

  private:
    TerminalSurface surface_;
    ScreenConsole screen_;
};

}  // namespace

std::unique_ptr<Console> openConsole(HostProcess& process) {
    // Decided once: the whole run goes the same way.
    bool redirected = !process.standardOutputIsTerminal();
    if (redirected)
        return std::make_unique<PlainConsole>(process);
    return std::make_unique<TerminalConsole>(process);
}

}  // namespace greldock
