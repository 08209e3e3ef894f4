/*
 * Answers questions about a host error number by comparing it with one errno value, or with one of
 * the two drive numbers from the header.
 */
#include "platform/host_error.h"

#include <cerrno>

namespace greldock {

bool isAlreadyExists(int error) {
    return error == EEXIST;
}

bool isNotFound(int error) {
    return error == ENOENT;
}

bool isNotADirectory(int error) {
    return error == ENOTDIR;
}

bool isLockHeld(int error) {
    return error == EWOULDBLOCK;
}

bool isDriveNotReady(int error) {
    return error == driveNotReadyError;
}

bool isDriveMissing(int error) {
    return error == driveMissingError;
}

}  // namespace greldock
