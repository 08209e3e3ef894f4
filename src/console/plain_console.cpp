#include "console/plain_console.h"

#include <string>

#include "failure/failure.h"

namespace greldock {

void checkColor(std::int16_t foreground, std::int16_t background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        raiseFailure(FailureNumber::IllegalFunctionCall);
    }
}

void PlainConsole::setColor(std::int16_t foreground, std::int16_t background) {
    checkColor(foreground, background);
}

void PlainConsole::putText(std::string_view text) {
    std::string bytes;
    int room = width_ - outColumn_ + 1;
    if (static_cast<int>(text.size()) > room && outColumn_ != 1) {
        bytes += "\r\n";
        outColumn_ = 1;
    }
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 10 || byte == 13) {
            bytes += "\r\n";
        } else {
            bytes += c;
        }
        if (byte >= 10 && byte <= 13) {
            outColumn_ = 1;
        } else if (byte != 9) {
            ++outColumn_;
        }
    }
    process_.writeOutput(bytes);
}

void PlainConsole::putLine(std::string_view text) {
    putText(text);
    process_.writeOutput("\r\n");
    outColumn_ = 1;
}

std::unique_ptr<Console> openConsole(HostProcess& process) {
    return std::make_unique<PlainConsole>(process);
}

}  // namespace greldock
