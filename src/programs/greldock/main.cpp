#include <memory>

#include "console/console.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "run/notice_run.h"

int main() {
    greldock::PosixFiles files;
    greldock::PosixProcess process;
    std::unique_ptr<greldock::Console> console = greldock::openConsole(process);
    greldock::NoticeRun run(files, process, *console);
    return run.run();
}
