#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_options.h"
#include "check/dry_run.h"
#include "check/host_questions.h"
#include "check/report.h"
#include "platform/dos_name.h"
#include "platform/host_files.h"
#include "platform/host_path.h"
#include "platform/host_process.h"

namespace {

bool names(const greldock::PredictedFile& file, const std::string& name) {
    return file.hostPath == name || greldock::equalIgnoringAsciiCase(file.dosPath, name) ||
           greldock::equalIgnoringAsciiCase(greldock::hostNameOf(file.hostPath), name);
}

// The exact bytes the run would leave in the files asked for.
int printRaw(greldock::HostProcess& process, const greldock::CheckResult& result,
             const greldock::CheckOptions& options) {
    bool found = false;
    for (const greldock::PredictedFile& file : result.files) {
        if (!options.rawName.empty() && !names(file, options.rawName))
            continue;
        process.writeOutput(file.content);
        found = true;
    }
    if (!found && !options.rawName.empty()) {
        process.writeError("greldock-check: the run would write no file named \"" +
                           options.rawName + "\"\n");
        return greldock::usageStatus;
    }
    return greldock::exitStatusOf(result);
}

int wrongArgument(greldock::HostProcess& process, const std::string& reason) {
    process.writeError("greldock-check: " + reason + "\n" + std::string(greldock::checkUsage));
    return greldock::usageStatus;
}

// With --show=raw there are no bytes to print when greldock-door would stop
// before the run: its reason goes to standard error.
int printRefusal(greldock::HostProcess& process, const greldock::CheckResult& result) {
    const greldock::DoorPreview& door = *result.door;
    std::string reason = door.installProblem
                             ? door.installProblem.reason() + "; the drop file is unchanged"
                             : door.preparation.refusal;
    process.writeError("greldock-check: greldock-door would stop before the run: " + reason + "\n");
    return greldock::exitStatusOf(result);
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<greldock::HostProcess> hostProcess = greldock::nativeProcess();
    greldock::HostProcess& process = *hostProcess;
    const std::vector<std::string> arguments = greldock::programArguments(argc, argv);
    const std::vector<std::string_view> words(arguments.begin(), arguments.end());
    const greldock::CheckCommand command = greldock::parseCheckCommand(words);
    switch (command.kind) {
        case greldock::CheckCommand::Kind::Help:
            process.writeOutput(std::string(greldock::checkUsage) +
                                std::string(greldock::checkHelp));
            return 0;
        case greldock::CheckCommand::Kind::Version:
            process.writeOutput("greldock-check " GRELDOCK_VERSION "\n");
            return 0;
        case greldock::CheckCommand::Kind::Wrong:
            return wrongArgument(process, command.refusal);
        case greldock::CheckCommand::Kind::Run:
            break;
    }
    const greldock::CheckOptions& options = command.options;
    // Elevated, --dropfile would show anyone the lines of the owner's files.
    if (process.elevatedBySetId()) {
        process.writeError("greldock-check: " + std::string(greldock::setIdRefusal) + "\n");
        return greldock::usageStatus;
    }
    try {
        const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
        const std::unique_ptr<greldock::HostQuestions> questions = greldock::nativeQuestions();
        greldock::DryRun dryRun(*files, *questions);
        greldock::CheckResult result =
            options.door ? dryRun.runAsDoor(*options.door) : dryRun.run();
        if (options.raw && result.door && !result.door->wouldRun())
            return printRefusal(process, result);
        if (options.raw)
            return printRaw(process, result, options);
        process.writeOutput(greldock::formatReport(result, options.showFiles));
        return greldock::exitStatusOf(result);
    } catch (const std::exception& error) {
        // Out of memory or a fault of the check's own: say so, never crash.
        process.writeError(std::string("greldock-check: the check itself could not look: ") +
                           error.what() + "\n");
        return greldock::couldNotLookStatus;
    }
}
