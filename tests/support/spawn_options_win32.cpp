// The process spawner of the tests on Windows: CreateProcessW in place of
// fork and exec, with the same calls as on POSIX.

#include <windows.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/win32_text.h"
#include "support/spawn_options.h"
#include "support/win32_spawn.h"

namespace greldock::testing {

namespace {

// One argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            text.append(backslashes * 2 + 1, L'\\');
        else
            text.append(backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

constexpr int startAttempts = 5;

std::wstring environmentBlock(const std::vector<std::string>& variables) {
    std::wstring block;
    for (const std::string& variable : variables) {
        block += wideFromUtf8(variable);
        block += L'\0';
    }
    // Windows programs expect SystemRoot even in an environment of their own.
    wchar_t root[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH) > 0)
        block += std::wstring(L"SystemRoot=") + root + L'\0';
    block += L'\0';
    return block;
}

HANDLE inheritable(HANDLE handle) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

HANDLE openNothing() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
}

std::string readToEnd(HANDLE pipe) {
    std::string bytes;
    std::array<char, 4096> chunk;
    DWORD got = 0;
    while (ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) != 0 &&
           got > 0)
        bytes.append(chunk.data(), got);
    return bytes;
}

// Under Wine a Linux path names the Linux file through drive Z:, so the
// tests that ask for /dev/full get it there; on Windows they skip, finding none.
SpawnedRun spawnOnFullDevice(const ProcessCall& call);

}  // namespace

HANDLE startWindowsProcess(const ProcessCall& call, HANDLE output, HANDLE errors) {
    std::wstring commandLine;
    for (const std::string& argument : call.arguments) {
        if (!commandLine.empty())
            commandLine += L' ';
        commandLine += quoted(wideFromUtf8(argument));
    }
    std::wstring block;
    if (call.environment)
        block = environmentBlock(*call.environment);
    HANDLE nothing = openNothing();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = output == nullptr ? nothing : inheritable(output);
    startup.hStdError = errors == nullptr ? nothing : inheritable(errors);
    PROCESS_INFORMATION started{};
    std::wstring directory = wideFromUtf8(call.workingDirectory);
    BOOL made = FALSE;
    DWORD error = 0;
    // Wine under load has been seen to refuse a start once that succeeds at
    // the next try; the start alone is tried again, a few times, so that
    // Wine's hiccup is not reported as the program's fault.
    for (int attempt = 0; attempt < startAttempts && made == 0; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        made = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                              call.environment ? block.data() : nullptr,
                              directory.empty() ? nullptr : directory.c_str(), &startup, &started);
        error = GetLastError();
    }
    CloseHandle(nothing);
    if (made == 0)
        throw std::runtime_error("CreateProcessW failed for " + call.arguments[0] + " with error " +
                                 std::to_string(error));
    CloseHandle(started.hThread);
    return started.hProcess;
}

int waitForWindowsProcess(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    BOOL known = GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return known != 0 ? static_cast<int>(status) : -1;
}

namespace {

SpawnedRun spawnOnFullDevice(const ProcessCall& call) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE full = CreateFileW(L"/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open /dev/full");
    HANDLE process = startWindowsProcess(call, full, call.captureErrors ? full : nullptr);
    CloseHandle(full);
    SpawnedRun result;
    result.exitStatus = waitForWindowsProcess(process);
    return result;
}

}  // namespace

SpawnedRun spawnProcess(const ProcessCall& call) {
    if (call.arguments.empty())
        throw std::invalid_argument("no program to spawn");
    if (call.openFileLimit)
        throw std::invalid_argument("Windows has no limit on open files to set");
    if (call.fileSizeLimit)
        throw std::invalid_argument("Windows has no limit on file sizes to set");
    if (call.userId || call.timeLimitSeconds)
        throw std::invalid_argument("a user id and an alarm are POSIX only");
    if (call.errorOutput || call.onTerminal || call.output == OutputTarget::Discarded ||
        call.output == OutputTarget::TemporaryFile)
        throw std::invalid_argument(
            "standard error apart, a terminal, and /dev/null or "
            "a temporary file as the output are POSIX only");
    if (call.output == OutputTarget::DevFull)
        return spawnOnFullDevice(call);
    SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &plain, 0) == 0)
        throw std::runtime_error("CreatePipe failed");
    if (call.output == OutputTarget::ClosedPipe) {
        // No reader is left before the program writes its first byte.
        CloseHandle(readEnd);
        readEnd = nullptr;
    }
    HANDLE errors = call.captureErrors ? writeEnd : GetStdHandle(STD_ERROR_HANDLE);
    HANDLE process = startWindowsProcess(call, writeEnd, errors);
    CloseHandle(writeEnd);
    SpawnedRun result;
    if (readEnd != nullptr) {
        result.output = readToEnd(readEnd);
        CloseHandle(readEnd);
    }
    result.exitStatus = waitForWindowsProcess(process);
    return result;
}

}  // namespace greldock::testing
