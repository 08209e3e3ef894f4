// The runner of the built greldock-door on Windows, beside door_program.cpp.

#include <windows.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "support/door_program.h"
#include "support/win32_spawn.h"

namespace greldock::testing {

namespace {

// The processes startQuietProgram started, by id, until waitForProgram.
std::mutex startedGuard;
// Holding the handle open also keeps Windows from giving the same id to another process before the
// wait.
std::map<pid_t, HANDLE> started;

ProcessCall doorCall(const std::string& driveC, const std::vector<std::string>& arguments,
                     const std::string& binary) {
    ProcessCall call;
    // The binary goes first in the arguments, and the caller's arguments follow it in their order.
    call.arguments = {binary};
    call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
    call.environment = {{"GRELDOCK_DRIVE_C=" + driveC}};
    call.workingDirectory = driveC;
    return call;
}

// A file of its own for what the child writes, read back after its end.
struct CaptureFile {
    HANDLE handle = INVALID_HANDLE_VALUE;

    CaptureFile() {
        wchar_t directory[MAX_PATH] = L"";
        wchar_t name[MAX_PATH] = L"";
        GetTempPathW(MAX_PATH, directory);
        // With 0 as its number, this call picks an unused name and creates an empty file under it,
        // which is why the open below uses CREATE_ALWAYS rather than CREATE_NEW.
        GetTempFileNameW(directory, L"gdc", 0, name);
        // TRUE makes the handle inheritable; without it a child could not write through it.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // The file disappears once the last handle to it is closed, so no test has to remove it.
        handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot make a capture file");
    }
    ~CaptureFile() { CloseHandle(handle); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Reads the file from its start, and is meant for after the child's end, when the content is
    // whole.
    std::string content() const {
        // An inherited handle shares its file position, which the child's writing leaves at the
        // end; without going back the loop would read nothing.
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
        std::string bytes;
        char chunk[4096];
        DWORD got = 0;
        // At the end of the file ReadFile succeeds with 0 bytes, so both conditions are needed to
        // stop; a failed read ends the loop too and keeps what came before.
        while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0)
            bytes.append(chunk, got);
        return bytes;
    }
};

}  // namespace

// Gives -1 for an id that is not in the map, which includes a second wait for the same child.
int waitForProgram(pid_t child) {
    HANDLE process = nullptr;
    {
        // The lock covers the lookup only, so that a long wait does not hold up other threads that
        // start or await programs.
        std::lock_guard<std::mutex> hold(startedGuard);
        auto found = started.find(child);
        if (found == started.end())
            return -1;
        process = found->second;
        started.erase(found);
    }
    return waitForWindowsProcess(process);
}

pid_t startQuietProgram(const std::string& driveC, const std::vector<std::string>& arguments,
                        const std::string& binary) {
    HANDLE process = startWindowsProcess(doorCall(driveC, arguments, binary), nullptr, nullptr);
    auto id = static_cast<pid_t>(GetProcessId(process));
    std::lock_guard<std::mutex> hold(startedGuard);
    started[id] = process;
    return id;
}

DoorProgramRun runDoorProgram(const std::string& driveC,
                              const std::vector<std::string>& arguments) {
    CaptureFile output;
    CaptureFile errors;
    HANDLE process = startWindowsProcess(doorCall(driveC, arguments, GRELDOCK_DOOR_BINARY),
                                         output.handle, errors.handle);
    DoorProgramRun run;
    run.exitStatus = waitForWindowsProcess(process);
    run.standardOutput = output.content();
    run.standardError = errors.content();
    return run;
}

}  // namespace greldock::testing
