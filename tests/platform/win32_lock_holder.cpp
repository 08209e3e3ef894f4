// A second process for the Windows layer's lock tests: takes the lock that
// greldock takes on a file it writes (or greldock-door's node lock on a
// directory), says "held" on standard output, keeps the lock for a while and
// ends.
//   win32_lock_holder file|directory PATH MILLISECONDS

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/win32_host.h"

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    greldock::Win32Files files;
    greldock::Win32SharedDirectory directories;
    const std::string kind = argv[1];
    greldock::HostResult held =
        kind == "file" ? files.openForWriting(argv[2])
                       : directories.lockDirectory(argv[2], std::chrono::steady_clock::now());
    if (!held.ok())
        return 1;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held", 4, &written, nullptr);
    CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    files.close(static_cast<int>(held.value));
    return 0;
}
