/*
 * Words an error number, trying the two drive conditions before the C library's own text.
 */
#include <cstring>

#include "platform/host_error.h"

namespace greldock {

std::string hostErrorText(int error) {
    if (isDriveNotReady(error))
        return "Drive not ready";
    if (isDriveMissing(error))
        return "No such drive";
    return std::strerror(error);
}

}  // namespace greldock
