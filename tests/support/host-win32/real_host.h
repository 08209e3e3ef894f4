#pragma once

// The real host layer of the machine the tests run on, under one set of names,
// so that a test of real files reads the same on every host.

#include "platform/win32_host.h"

namespace greldock::testing {

using RealFiles = Win32Files;
using RealEnvironment = Win32Environment;
using RealProcess = Win32Process;
using RealSharedDirectory = Win32SharedDirectory;

// For the few tests that hold what only one kind of host does.
inline constexpr bool hostIsWindows = true;

}  // namespace greldock::testing
