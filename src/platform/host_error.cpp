#include "platform/host_error.h"

#include <cerrno>
#include <cstring>

namespace greldock {

bool isAlreadyExists(int error) {
    return error == EEXIST;
}

std::string hostErrorText(int error) {
    return std::strerror(error);
}

}  // namespace greldock
