#include <memory>

#include "platform/host_files.h"
#include "platform/host_process.h"
#include "run/notice_run.h"

int main() {
    const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
    const std::unique_ptr<greldock::HostProcess> process = greldock::nativeProcess();
    return greldock::runGreldock(*files, *process);
}
