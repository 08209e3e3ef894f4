#pragma once

#include "console/console.h"

namespace greldock {

// Redirected output: every byte goes to standard output unchanged, except that
// a CR or LF becomes CR LF; a text that would run past column 80 of a line
// already begun starts on a new line.
class PlainConsole final : public Console {
public:
    explicit PlainConsole(HostProcess& process, int width = 80) : process_(process), width_(width) {}

    void setColor(std::int16_t foreground, std::int16_t background) override;
    void putText(std::string_view text) override;
    void putLine(std::string_view text) override;
    void finish() override {}

private:
    HostProcess& process_;
    int width_;
    int outColumn_ = 1;
};

}  // namespace greldock
