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

std::string hostErrorText(int error) {
    return std::strerror(error);
}

}  // namespace greldock
