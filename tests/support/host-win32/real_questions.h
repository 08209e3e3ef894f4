#pragma once

// The real answers to the check's questions on the machine the tests run on.

#include "check/win32_questions.h"

namespace greldock::testing {

using RealQuestions = Win32Questions;

}  // namespace greldock::testing
