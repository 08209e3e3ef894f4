#pragma once

#include "failure/failure.h"

namespace greldock {

// What the host was asked to do when it refused; the same error number can
// mean different failures at different moments.
enum class HostStage {
    LookUpLastName,   // the file itself
    LookUpDirectory,  // a directory named in the path
    Create,
    Read,
    Write,
    Close,
};

// The one table that turns host error numbers into the program's failures.
FailureNumber failureForHostError(HostStage stage, int error);

}  // namespace greldock
