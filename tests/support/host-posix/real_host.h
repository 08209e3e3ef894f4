#pragma once

// The real host layer of the machine the tests run on, under one set of names,
// so that a test of real files reads the same on every host.

#include "platform/posix_host.h"

namespace greldock::testing {

using RealFiles = PosixFiles;
using RealEnvironment = PosixEnvironment;
using RealProcess = PosixProcess;
using RealSharedDirectory = PosixSharedDirectory;

// For the few tests that hold what only one kind of host does.
inline constexpr bool hostIsWindows = false;

}  // namespace greldock::testing
