/*
 * Makes the native files, environment and process objects, keeps them alive while runGreldock uses
 * them, and returns its result as the exit status.
 */
#include <memory>

#include "platform/host_environment.h"
#include "platform/host_files.h"
#include "platform/host_process.h"
#include "run/notice_run.h"

int main() {
    const std::unique_ptr<greldock::HostFiles> files = greldock::nativeFiles();
    const std::unique_ptr<greldock::HostEnvironment> environment = greldock::nativeEnvironment();
    const std::unique_ptr<greldock::HostProcess> process = greldock::nativeProcess();
    return greldock::runGreldock(*files, *environment, *process);
}
