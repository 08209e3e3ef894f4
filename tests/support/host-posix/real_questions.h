#pragma once

// The real answers to the check's questions on the machine the tests run on.

#include "check/posix_questions.h"

namespace greldock::testing {

using RealQuestions = PosixQuestions;

}  // namespace greldock::testing
