#include "platform/host_error.h"

#include <cerrno>
#include <cstring>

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

std::string hostErrorText(int error) {
    if (isDriveNotReady(error))
        return "Drive not ready";
    if (isDriveMissing(error))
        return "No such drive";
    return std::strerror(error);
}

}  // namespace greldock
