#pragma once

// The real host layer of the machine the tests run on, under one set of names,
// so that a test of real files reads the same on every host.

#include "check/host_questions.h"
#include "platform/posix_host.h"

namespace greldock::testing {

using RealFiles = PosixFiles;
using RealProcess = PosixProcess;
using RealSharedDirectory = PosixSharedDirectory;
using RealQuestions = PosixQuestions;

// For the few tests that hold what only one kind of host does.
inline constexpr bool hostIsWindows = false;

}  // namespace greldock::testing
