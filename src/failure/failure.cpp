/*
 * Turns failure numbers into their fixed texts and throws them as exceptions. The texts are string
 * literals, so the views and pointers given out stay valid for the whole run and nothing is
 * allocated while a failure is being reported.
 */
#include "failure/failure.h"

namespace greldock {

std::string_view failureMessage(FailureNumber number) {
    // There is no default label, so a compiler can warn when a new enumerator has no case here.
    switch (number) {
        case FailureNumber::IllegalFunctionCall:
            return "Illegal function call";
        case FailureNumber::Overflow:
            return "Overflow";
        case FailureNumber::OutOfMemory:
            return "Out of memory";
        case FailureNumber::TypeMismatch:
            return "Type mismatch";
        case FailureNumber::OutOfStringSpace:
            return "Out of string space";
        case FailureNumber::DeviceFault:
            return "Device fault";
        case FailureNumber::BadFileNameOrNumber:
            return "Bad file name or number";
        case FailureNumber::FileNotFound:
            return "File not found";
        case FailureNumber::BadFileMode:
            return "Bad file mode";
        case FailureNumber::FileAlreadyOpen:
            return "File already open";
        case FailureNumber::DeviceIoError:
            return "Device I/O error";
        case FailureNumber::DiskFull:
            return "Disk full";
        case FailureNumber::InputPastEndOfFile:
            return "Input past end of file";
        case FailureNumber::BadFileName:
            return "Bad file name";
        case FailureNumber::TooManyFiles:
            return "Too many files";
        case FailureNumber::DeviceUnavailable:
            return "Device unavailable";
        case FailureNumber::PermissionDenied:
            return "Permission denied";
        case FailureNumber::DiskNotReady:
            return "Disk not ready";
        case FailureNumber::DiskMediaError:
            return "Disk-media error";
        case FailureNumber::PathFileAccessError:
            return "Path/File access error";
        case FailureNumber::PathNotFound:
            return "Path not found";
    }
    // Reached only by a value that is none of the enumerators, such as 1 cast to FailureNumber.
    return "Unprintable error";
}

const char* Failure::what() const noexcept {
    // data() serves as a C string only because each message is a whole literal, ending in a null;
    // a view cut from a longer text would break this.
    return failureMessage(number_).data();
}

void raiseFailure(FailureNumber number) {
    throw Failure(number);
}

}  // namespace greldock
