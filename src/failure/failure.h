#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace greldock {

// The numbered kinds of failure the program's operations can end in.
enum class FailureNumber : std::uint8_t {
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    DeviceFault = 25,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// The fixed message text of a failure number.
std::string_view failureMessage(FailureNumber number);

// A failure travels as an exception from the operation that failed to the main
// sequence, which hands it to the trap in force. It never returns to the operation.
class Failure : public std::exception {
  public:
    explicit Failure(FailureNumber number) : number_(number) {}
    FailureNumber number() const { return number_; }
    const char* what() const noexcept override;

  private:
    FailureNumber number_;
};

[[noreturn]] void raiseFailure(FailureNumber number);

}  // namespace greldock
