#include "platform/host_files.h"
#include "platform/host_process.h"
#include "run/notice_run.h"

int main() {
    greldock::PosixFiles files;
    greldock::PosixProcess process;
    return greldock::runGreldock(files, process);
}
