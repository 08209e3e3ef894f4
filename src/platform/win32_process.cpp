#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

namespace {

std::atomic<bool> interruptKeysIgnored{false};
std::atomic<bool> hangUpsHeld{false};
// Set while no hang-up is held: a console close, logoff or shutdown that came
// while a file is written waits on it until that file is whole.
HANDLE hangUpsReleased = nullptr;
bool handlerInstalled = false;

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return interruptKeysIgnored ? TRUE : FALSE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (hangUpsHeld && hangUpsReleased != nullptr)
                WaitForSingleObject(hangUpsReleased, INFINITE);
            return FALSE;  // then the default: the process ends
        default:
            return FALSE;
    }
}

// One handler for the whole process, put in at the first need and left: it
// does nothing unless a run ignores the keys or holds the hang-ups.
bool installHandler() {
    if (handlerInstalled)
        return true;
    if (hangUpsReleased == nullptr)
        hangUpsReleased = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    handlerInstalled = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
    return handlerInstalled && hangUpsReleased != nullptr;
}

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void writeAllBytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        DWORD wanted = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
        if (WriteFile(handle, bytes.data(), wanted, &written, nullptr) == 0 || written == 0)
            return;  // a refused console write is dropped without notice
        bytes.remove_prefix(written);
    }
}

// The PC attribute of an SGR parameter list, for a console that takes no
// virtual-terminal sequences: the PC attribute and the console's have the
// same layout. Blink has no place there and is left out.
WORD attributeOfSgr(std::string_view parameters, WORD attribute) {
    static constexpr WORD fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::size_t at = 0;
    do {
        std::size_t end = parameters.find(';', at);
        std::string_view field = parameters.substr(
            at, end == std::string_view::npos ? std::string_view::npos : end - at);
        int value = 0;
        for (char digit : field) value = value * 10 + (digit - '0');
        if (value == 0)
            attribute = 7;
        else if (value >= 30 && value <= 37)
            attribute = static_cast<WORD>((attribute & 0xF0) | fromAnsi[value - 30]);
        else if (value >= 90 && value <= 97)
            attribute = static_cast<WORD>((attribute & 0xF0) | 8 | fromAnsi[value - 90]);
        else if (value >= 40 && value <= 47)
            attribute = static_cast<WORD>((attribute & 0x0F) | (fromAnsi[value - 40] << 4));
        at = end == std::string_view::npos ? parameters.size() : end + 1;
    } while (at < parameters.size());
    return attribute;
}

// Writes screen text to a console that takes no escape sequences: colours
// through SetConsoleTextAttribute, other sequences left out.
void writeWithoutSequences(HANDLE console, std::string_view bytes) {
    static WORD attribute = 7;
    std::string text;
    auto flushText = [&] {
        std::wstring wide = wideFromUtf8(text);
        DWORD written = 0;
        if (!wide.empty())
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        text.clear();
    };
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
            text += bytes[at];
            continue;
        }
        std::size_t end = at + 2;
        while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) ++end;
        if (end >= bytes.size())
            break;
        flushText();
        if (bytes[end] == 'm') {
            attribute = attributeOfSgr(bytes.substr(at + 2, end - at - 2), attribute);
            SetConsoleTextAttribute(console, attribute);
        }
        at = end;
    }
    flushText();
}

bool virtualTerminal(HANDLE console) {
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0)
        return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0)
        return true;
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

bool Win32Process::standardInputIsTerminal() {
    return isConsole(STD_INPUT_HANDLE);
}

bool Win32Process::standardOutputIsTerminal() {
    return isConsole(STD_OUTPUT_HANDLE);
}

TerminalSize Win32Process::terminalSize() {
    TerminalSize size;
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &information) != 0) {
        int width = information.srWindow.Right - information.srWindow.Left + 1;
        int height = information.srWindow.Bottom - information.srWindow.Top + 1;
        if (width > 0 && height > 0) {
            size.width = width;
            size.height = height;
        }
    }
    return size;
}

// Redirected, the bytes go out as they are. On a console they are the
// screen's glyphs (UTF-8) and its SGR colours, shown through WriteConsoleW.
void Win32Process::writeOutput(std::string_view bytes) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) == 0) {
        writeAllBytes(output, bytes);
        return;
    }
    static const bool sequences = virtualTerminal(output);
    if (!sequences) {
        writeWithoutSequences(output, bytes);
        return;
    }
    std::wstring wide = wideFromUtf8(bytes);
    DWORD written = 0;
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void Win32Process::writeError(std::string_view bytes) {
    writeAllBytes(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

void Win32Process::ignoreInterruptKeys() {
    installHandler();
    interruptKeysIgnored = true;
}

void Win32Process::restoreInterruptKeys() {
    interruptKeysIgnored = false;
}

bool Win32Process::holdHangUps() {
    if (!installHandler())
        return false;
    ResetEvent(hangUpsReleased);
    hangUpsHeld = true;
    return true;
}

void Win32Process::releaseHangUps() {
    if (hangUpsReleased == nullptr)
        return;
    hangUpsHeld = false;
    SetEvent(hangUpsReleased);
}

void Win32Process::awaitKeyPress() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    if (GetConsoleMode(input, &saved) == 0)
        return;
    SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                      ENABLE_PROCESSED_INPUT));
    Sleep(500);
    FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (ReadConsoleInputW(input, &record, 1, &got) == 0)
            break;
        if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            break;
    }
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, saved);
}

std::unique_ptr<HostProcess> nativeProcess() {
    return std::make_unique<Win32Process>();
}

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return argc <= 1 ? std::vector<std::string>{}
                         : std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace greldock
