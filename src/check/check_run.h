#pragma once

#include <string_view>

#include "check/check_options.h"
#include "check/host_questions.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"

namespace greldock {

// What each of greldock-check's own message lines starts with.
inline constexpr std::string_view checkMessagePrefix = "greldock-check: ";

// The whole of greldock-check once the command line is read: the dry run, as
// greldock's or as greldock-door's, then the report or the raw bytes on
// standard output, and the reason for a stop on standard error. Run
// set-user-ID or set-group-ID it looks at nothing. Gives the exit status.
int runCheck(HostProcess& process, HostFiles& files, HostEnvironment& environment,
             HostQuestions& questions, const CheckOptions& options);

}  // namespace greldock
