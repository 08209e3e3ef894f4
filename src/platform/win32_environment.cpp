/*
 * Reads the process's working directory and environment through Win32 and gives them out as UTF-8.
 * Single values take two calls, one for the size and one for the text, and a value that has
 * outgrown its buffer by the second gives nullopt. The listing instead walks one copy of the whole
 * environment block.
 */
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_name.h"
#include "platform/host_environment.h"
#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace greldock {

std::optional<std::string> Win32Environment::workingDirectory() {
    // This count includes the closing null, the second call's does not: C:\BBS gives needed 7,
    // then got 6.
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return std::nullopt;
    std::wstring directory(needed, L'\0');
    DWORD got = GetCurrentDirectoryW(needed, directory.data());
    if (got == 0 || got >= needed)
        return std::nullopt;
    directory.resize(got);
    return utf8FromWide(directory);
}

// Windows variable names do not depend on case: greldock_drive_d is the
// variable GRELDOCK_DRIVE_D, and is listed under that name.
HostResult Win32Environment::listEnvironment(const std::string& prefix, Variables& found) {
    found.clear();
    LPWCH block = GetEnvironmentStringsW();
    if (block == nullptr)
        return lastWindowsFailure();
    for (const wchar_t* entry = block; *entry != L'\0';) {
        std::wstring_view variable(entry);
        // Stepping past the null before the filters lets each continue move on; an empty entry
        // ends the block.
        entry += variable.size() + 1;
        // "=C:=C:\BBS" and its like are the shell's current directories, no variables.
        std::size_t equals = variable.find(L'=', 1);
        if (variable.starts_with(L'=') || equals == std::wstring_view::npos)
            continue;
        std::string name = utf8FromWide(variable.substr(0, equals));
        if (name.size() < prefix.size() ||
            !equalIgnoringAsciiCase(std::string_view(name).substr(0, prefix.size()), prefix))
            continue;
        found.emplace_back(toDosUpper(name), utf8FromWide(variable.substr(equals + 1)));
    }
    // The views point into the block, so it is freed only after found holds converted strings.
    FreeEnvironmentStringsW(block);
    return HostResult::success();
}

std::optional<std::string> Win32Environment::variable(const std::string& name) {
    std::wstring wideName = wideFromUtf8(name);
    DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // A variable set to nothing still needs 1 for its null, so it comes back as an empty string,
    // not nullopt.
    if (needed == 0)
        return std::nullopt;
    std::wstring value(needed, L'\0');
    DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (got >= needed)
        return std::nullopt;  // changed between the two calls
    value.resize(got);
    return utf8FromWide(value);
}

std::unique_ptr<HostEnvironment> nativeEnvironment() {
    return std::make_unique<Win32Environment>();
}

}  // namespace greldock
