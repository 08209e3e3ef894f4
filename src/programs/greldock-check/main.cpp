#include <unistd.h>

#include <string>
#include <string_view>

#include "check/dry_run.h"
#include "check/report.h"
#include "platform/host_files.h"
#include "platform/host_process.h"

namespace {

constexpr int usageStatus = 2;

constexpr std::string_view usage = "usage: greldock-check [--show]\n";

constexpr std::string_view help =
    "usage: greldock-check [--show]\n"
    "Runs greldock's whole run here, with the same drive variables (GRELDOCK_DRIVE_<L>)\n"
    "and working directory, but keeps every file it would write in memory: nothing on\n"
    "disk is created, changed or emptied, and no key is awaited. It reports each file\n"
    "opened and each field read, how the run would end and why (the real failure, not\n"
    "only the stage), what the screen would show, which files would change, and hints\n"
    "for common set-up mistakes. Run it as the user the BBS runs greldock as.\n"
    "  --show  also print the bytes of every file the run would write\n"
    "Exit status: 0 the run would end normally or with no user to process, 1 through a\n"
    "trap exit, 3 with an untrapped failure, 2 for a wrong argument.\n";

}  // namespace

int main(int argc, char** argv) {
    greldock::PosixProcess process;
    bool showFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help") {
            process.writeOutput(help);
            return 0;
        }
        if (argument == "--show") {
            showFiles = true;
            continue;
        }
        std::string refusal = "greldock-check: unknown argument \"" + std::string(argument) +
                              "\"\n" + std::string(usage);
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, refusal.data(), refusal.size());
        return usageStatus;
    }
    greldock::PosixFiles files;
    greldock::DryRun dryRun(files);
    greldock::CheckResult result = dryRun.run();
    process.writeOutput(greldock::formatReport(result, showFiles));
    return greldock::exitStatusOf(result);
}
