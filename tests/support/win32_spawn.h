#pragma once

#include <windows.h>

#include "support/spawn_options.h"

namespace greldock::testing {

// Starts a process with standard input on NUL and standard output and error
// on the handles given (nullptr: NUL); gives its process handle.
HANDLE startWindowsProcess(const ProcessCall& call, HANDLE output, HANDLE errors);
// Waits for a process to end, closes its handle and gives its exit status.
int waitForWindowsProcess(HANDLE process);

}  // namespace greldock::testing
