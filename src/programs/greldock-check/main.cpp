#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/dry_run.h"
#include "check/host_questions.h"
#include "check/report.h"
#include "door/door_options.h"
#include "door/door_process.h"
#include "door/door_run.h"
#include "platform/dos_name.h"
#include "platform/host_files.h"
#include "platform/host_path.h"
#include "platform/host_process.h"

namespace {

constexpr std::string_view usage =
    "usage: greldock-check [--show | --show=raw[:NAME]]\n"
    "                      [--dropfile DROPFILE [--format tribbs|door|door32]]\n"
    "       greldock-check --help | --version\n";

constexpr std::string_view help =
    "usage: greldock-check [--show | --show=raw[:NAME]]\n"
    "                      [--dropfile DROPFILE [--format tribbs|door|door32]]\n"
    "       greldock-check --help | --version\n"
    "Runs greldock's whole run here, with the same drive variables (GRELDOCK_DRIVE_<L>)\n"
    "and working directory, but keeps every file it would write in memory: nothing on\n"
    "disk is created, changed or emptied, and no key is awaited. It reports each file\n"
    "opened and each field read, how the run would end and why (the real failure, not\n"
    "only the stage), what the screen would show, which files would change, and hints\n"
    "for common set-up mistakes. Run it as the user the BBS runs greldock as: every\n"
    "open is answered as the host answers that user.\n"
    "  --show          also print the bytes of every file the run would write,\n"
    "                  escaped as the report says\n"
    "  --show=raw      print only the exact bytes of the files the run would write,\n"
    "                  one after the other, to standard output (for cmp)\n"
    "  --show=raw:NAME the same for one file, named by its host path, its DOS path\n"
    "                  or its last name (57.BBS)\n"
    "  --dropfile DROPFILE\n"
    "                  first show what greldock-door would do with DROPFILE: the\n"
    "                  form found, each value mapped, the classic TRIBBS.SYS it\n"
    "                  writes (kept in memory) and the file it replaces; the run\n"
    "                  then reads that TRIBBS.SYS. No lock is taken.\n"
    "  --format FORMAT the drop file's form, tribbs, door or door32, as\n"
    "                  greldock-door --format takes it (only with --dropfile)\n"
    "  --version       print the version\n"
    "Exit status: 0 the run would end normally or with no user to process,\n"
    "1 through a trap exit, 2 for a wrong argument, 3 with an untrapped failure,\n"
    "4 the check itself could not look (a question it asked the host went\n"
    "unanswered; the report says which), 5 the run would write more than the\n"
    "check holds in memory, so how it ends is not known,\n"
    "6 greldock-door would refuse the drop file or could not put the classic form\n"
    "in place (it would exit with status 4, write nothing and not run greldock),\n"
    "or another node holds its lock now (it would wait, then exit with status 5).\n";

void writeError(std::string_view text) {
    static const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
    greldock::writeAll(*files, greldock::standardErrorDescriptor, text);
}

struct Options {
    std::optional<greldock::DoorOptions> door;  // with --dropfile
    bool showFiles = false;
    bool raw = false;
    std::string rawName;  // empty for every file
};

bool names(const greldock::PredictedFile& file, const std::string& name) {
    return file.hostPath == name || greldock::equalIgnoringAsciiCase(file.dosPath, name) ||
           greldock::equalIgnoringAsciiCase(greldock::hostNameOf(file.hostPath), name);
}

// The exact bytes the run would leave in the files asked for.
int printRaw(greldock::HostProcess& process, const greldock::CheckResult& result,
             const Options& options) {
    bool found = false;
    for (const greldock::PredictedFile& file : result.files) {
        if (!options.rawName.empty() && !names(file, options.rawName))
            continue;
        process.writeOutput(file.content);
        found = true;
    }
    if (!found && !options.rawName.empty()) {
        writeError("greldock-check: the run would write no file named \"" + options.rawName +
                   "\"\n");
        return greldock::usageStatus;
    }
    return greldock::exitStatusOf(result);
}

int wrongArgument(const std::string& reason) {
    writeError("greldock-check: " + reason + "\n" + std::string(usage));
    return greldock::usageStatus;
}

// With --show=raw there are no bytes to print when greldock-door would stop
// before the run: its reason goes to standard error.
int printRefusal(const greldock::CheckResult& result) {
    const greldock::DoorPreview& door = *result.door;
    std::string reason = door.installProblem ? *door.installProblem + "; the drop file is unchanged"
                                             : door.preparation.refusal;
    writeError("greldock-check: greldock-door would stop before the run: " + reason + "\n");
    return greldock::exitStatusOf(result);
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<greldock::HostProcess> hostProcess = greldock::nativeProcess();
    greldock::HostProcess& process = *hostProcess;
    const std::vector<std::string> arguments = greldock::programArguments(argc, argv);
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help") {
            process.writeOutput(help);
            return 0;
        }
        if (argument == "--version") {
            process.writeOutput("greldock-check " GRELDOCK_VERSION "\n");
            return 0;
        }
        if (argument == "--show") {
            options.showFiles = true;
            continue;
        }
        if (argument == "--show=raw" || argument.starts_with("--show=raw:")) {
            options.raw = true;
            options.rawName = std::string(argument.substr(std::string_view("--show=raw").size()));
            if (!options.rawName.empty())
                options.rawName.erase(0, 1);
            continue;
        }
        if (argument == "--dropfile" || argument == "--format") {
            if (i + 1 == arguments.size())
                return wrongArgument(std::string(argument) + " needs a value");
            std::string_view value = arguments[++i];
            if (!options.door)
                options.door.emplace();
            if (argument == "--format") {
                options.door->format = greldock::formatFromChoice(value);
                if (!options.door->format)
                    return wrongArgument("unknown format \"" + std::string(value) +
                                         "\": choose tribbs, door or door32");
            } else if (value.empty()) {
                return wrongArgument("the drop file's name is empty");
            } else {
                options.door->dropFile = std::string(value);
            }
            continue;
        }
        return wrongArgument("unknown argument \"" + std::string(argument) + "\"");
    }
    if (options.door && options.door->dropFile.empty())
        return wrongArgument("--format is for a drop file: name it with --dropfile");
    // Elevated, --dropfile would show anyone the lines of the owner's files.
    if (process.elevatedBySetId()) {
        writeError("greldock-check: " + std::string(greldock::setIdRefusal) + "\n");
        return greldock::usageStatus;
    }
    try {
        const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
        const std::unique_ptr<greldock::HostQuestions> questions = greldock::nativeQuestions();
        greldock::DryRun dryRun(*files, *questions);
        greldock::CheckResult result =
            options.door ? dryRun.runAsDoor(*options.door) : dryRun.run();
        if (options.raw && result.door && !result.door->wouldRun())
            return printRefusal(result);
        if (options.raw)
            return printRaw(process, result, options);
        process.writeOutput(greldock::formatReport(result, options.showFiles));
        return greldock::exitStatusOf(result);
    } catch (const std::exception& error) {
        // Out of memory or a fault of the check's own: say so, never crash.
        writeError(std::string("greldock-check: the check itself could not look: ") + error.what() +
                   "\n");
        return greldock::couldNotLookStatus;
    }
}
