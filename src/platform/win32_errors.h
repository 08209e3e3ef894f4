#pragma once

#include <windows.h>

#include "platform/host_files.h"

namespace greldock {

// The one table of the Windows layer: a Windows error as the error number the
// seam speaks (errno's numbers, which textio/host_failures turns into
// failures), so that every layer above reads both hosts alike.
int seamError(DWORD windowsError);
// The seam's outcome of the Win32 call that just failed.
HostResult lastWindowsFailure();

}  // namespace greldock
