/*
 * Turns the command line into one of four actions. Help, version and a wrong command are answered
 * here with text and a status, while a run goes on to runCheck, whose result becomes the exit
 * status.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_options.h"
#include "check/check_run.h"
#include "check/check_status.h"
#include "check/host_questions.h"
#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"

int main(int argc, char** argv) {
    const std::unique_ptr<greldock::HostProcess> hostProcess = greldock::nativeProcess();
    greldock::HostProcess& process = *hostProcess;
    const std::vector<std::string> spelled = greldock::programArguments(argc, argv);
    // These views point into the strings of spelled, which must stay alive and unchanged as long
    // as the views are used.
    const std::vector<std::string_view> arguments(spelled.begin(), spelled.end());
    const greldock::CheckCommand command = greldock::parseCheckCommand(arguments);
    switch (command.kind) {
        case greldock::CheckCommand::Kind::Help:
            process.writeOutput(std::string(greldock::checkUsage) +
                                std::string(greldock::checkHelp));
            return 0;
        case greldock::CheckCommand::Kind::Version:
            // The version macro has to be a string literal, since it is joined to its neighbours
            // at compile time.
            process.writeOutput("greldock-check " GRELDOCK_VERSION "\n");
            return 0;
        case greldock::CheckCommand::Kind::Wrong:
            process.writeError(std::string(greldock::checkMessagePrefix) + command.refusal + "\n" +
                               std::string(greldock::checkUsage));
            return greldock::usageStatus;
        case greldock::CheckCommand::Kind::Run:
            break;
    }
    // Made only once a run is certain; the other commands need no more than the process object.
    const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
    const std::unique_ptr<greldock::HostEnvironment> environment = greldock::nativeEnvironment();
    const std::unique_ptr<greldock::HostQuestions> questions = greldock::nativeQuestions();
    return greldock::runCheck(process, *files, *environment, *questions, command.options);
}
