#pragma once

#include "check/recording_process.h"

namespace greldock::testing {

// The tests record a run's process with the same class the dry run uses.
using greldock::RecordingProcess;

}  // namespace greldock::testing
