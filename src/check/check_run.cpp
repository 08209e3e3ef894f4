#include "check/check_run.h"

#include <exception>
#include <string>

#include "check/check_status.h"
#include "check/dry_run.h"
#include "check/report.h"
#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

void sayError(HostProcess& process, const std::string& line) {
    process.writeError(std::string(checkMessagePrefix) + line + "\n");
}

bool names(const PredictedFile& file, const std::string& name) {
    return file.hostPath == name || equalIgnoringAsciiCase(file.dosPath, name) ||
           equalIgnoringAsciiCase(hostNameOf(file.hostPath), name);
}

// The exact bytes the run would leave in the files asked for.
int printRaw(HostProcess& process, const CheckResult& result, const CheckOptions& options) {
    bool found = false;
    for (const PredictedFile& file : result.files) {
        if (!options.rawName.empty() && !names(file, options.rawName))
            continue;
        process.writeOutput(file.content);
        found = true;
    }
    if (!found && !options.rawName.empty()) {
        sayError(process, "the run would write no file named \"" + options.rawName + "\"");
        return usageStatus;
    }
    return exitStatusOf(result);
}

// With --show=raw there are no bytes to print when greldock-door would stop
// before the run: its reason goes to standard error.
int printRefusal(HostProcess& process, const CheckResult& result) {
    const DoorPreview& door = *result.door;
    std::string reason = door.installProblem
                             ? door.installProblem.reason() + "; the drop file is unchanged"
                             : door.preparation.refusal;
    sayError(process, "greldock-door would stop before the run: " + reason);
    return exitStatusOf(result);
}

}  // namespace

int runCheck(HostProcess& process, HostFiles& files, HostEnvironment& environment,
             HostQuestions& questions, const CheckOptions& options) {
    // Elevated, --dropfile would show anyone the lines of the owner's files.
    if (process.elevatedBySetId()) {
        sayError(process, std::string(setIdRefusal));
        return usageStatus;
    }
    try {
        DryRun dryRun(files, environment, questions);
        CheckResult result = options.door ? dryRun.runAsDoor(*options.door) : dryRun.run();
        if (options.raw && result.door && !result.door->wouldRun())
            return printRefusal(process, result);
        if (options.raw)
            return printRaw(process, result, options);
        process.writeOutput(formatReport(result, options.showFiles));
        return exitStatusOf(result);
    } catch (const std::exception& error) {
        // Out of memory or a fault of the check's own: say so, never crash.
        sayError(process, std::string("the check itself could not look: ") + error.what());
        return couldNotLookStatus;
    }
}

}  // namespace greldock
