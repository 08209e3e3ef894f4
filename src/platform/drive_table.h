#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_environment.h"
#include "platform/host_files.h"

namespace greldock {

// A GRELDOCK_DRIVE_ variable that maps no drive, and why.
struct IgnoredDriveVariable {
    enum class Reason {
        Empty,        // set to the empty text
        NotAbsolute,  // the value is no absolute host path
        NotALetter,   // the name does not end in one upper-case letter A to Z
    };
    std::string name;
    std::string value;
    Reason reason = Reason::NotAbsolute;
};

// The host's stand-in for the DOS drive table: GRELDOCK_DRIVE_<L> maps drive L:
// to an absolute host directory; unmapped, the host's own drives stand
// (hostDefaultDrives).
// The current drive is the mapped drive that holds the working directory.
class DriveTable {
  public:
    static DriveTable fromHost(HostEnvironment& environment, HostFiles& files);
    // A table for tests: the roots by letter, and the host working directory.
    static DriveTable fromRoots(const std::vector<std::pair<char, std::string>>& roots,
                                const std::string& workingDirectory);

    // Every GRELDOCK_DRIVE_ variable of the environment that fromHost passes
    // over, in the environment's order. The table itself never needs them.
    static HostResult ignoredVariables(HostEnvironment& environment,
                                       std::vector<IgnoredDriveVariable>& found);
    // The prefix of every drive variable's name.
    static constexpr std::string_view variablePrefix = "GRELDOCK_DRIVE_";
    // The name of the variable that maps drive letter.
    static std::string variableName(char letter) { return std::string(variablePrefix) + letter; }

    bool exists(char letter) const;
    // The host directory of an existing drive, without a trailing separator
    // unless it is a root of the host itself.
    const std::string& hostRoot(char letter) const;
    char currentDrive() const { return currentDrive_; }
    // The current directory's DOS names, outermost first; empty for the root.
    const std::vector<std::string>& currentDirectory() const { return currentDirectory_; }

  private:
    static std::size_t slot(char letter);
    void mapRoots(const std::vector<std::pair<char, std::string>>& roots,
                  const std::string& workingDirectory);
    void findCurrentDirectory(const std::string& workingDirectory);

    std::array<std::optional<std::string>, 26> roots_;
    char currentDrive_ = 'C';
    std::vector<std::string> currentDirectory_;
};

// The drives the host has of its own, before any GRELDOCK_DRIVE_ variable:
// C: as the root "/" on POSIX, every letter whose root exists on Windows.
std::vector<std::pair<char, std::string>> hostDefaultDrives(HostFiles& files);

}  // namespace greldock
