#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drive_table.h"
#include "platform/host_files.h"

namespace greldock {

// Where a resolved DOS full path lands on the host.
struct HostLocation {
    enum class Status {
        Found,            // hostPath names the existing entry, described by entry
        LastNameMissing,  // the directories exist; hostPath is where a new file would go
        Refused,          // the host refused a look-up: error, at stage
    };
    Status status = Status::Refused;
    std::string hostPath;
    HostEntry entry;
    int error = 0;
    bool errorInDirectory = false;  // the refusal concerns a directory of the path
};

// One host call tried on the whole rest of a path in its exact spelling; on
// success it fills in the entry. Most trees are spelled as the DOS names are,
// and then one call does the work of a look-up per name.
using ExactSpellingProbe = std::function<HostResult(const std::string& hostPath, HostEntry& entry)>;

// Follows DOS full paths ("C:\BBS\DISPLAY\1.BBS") name by name from their
// drive's host directory. Each DOS name matches the host entry equal to it
// ignoring ASCII case: one spelled exactly as the DOS name is preferred, then
// the first other match in byte order. A missing file gets its upper-case DOS
// name.
//
// A name of few letters in a directory whose names are not kept is looked for
// by asking the host for each of its spellings in byte order, so that the cost
// does not grow with the directory; the first spelling there is the one a read
// of the directory would match. Nothing is kept from that.
//
// Each directory read is read once and its names kept for the rest of the
// run, which is short and single-threaded (docs/design.md weighs what that
// can miss). What keeps a kept listing true:
// - The run changes only files, each created under its upper-case DOS name,
//   which every look-up of a last name asks the host for as spelled.
// - A miss that would fail an open reads the directory again before it counts,
//   so a file another node made meanwhile is found.
// - A name gone since fails at its open, as it would when a look-up and an open race.
// - greldock-door renames its drop file into place under the spelling a look-up
//   found, else the upper-case DOS name, so it can share one locator with its run.
class HostLocator {
  public:
    HostLocator(HostFiles& files, const DriveTable& drives) : files_(files), drives_(drives) {}

    // The probe, if any, is made at most once: at the first directory whose
    // names are not kept, on the rest of the path as spelled. When it fails
    // the look-up goes on name by name, so that a refusal is found where it
    // lies. missingFileFails says whether a missing last name ends the open
    // (Input) rather than leading to a new file (Output).
    HostLocation locate(std::string_view dosPath, const ExactSpellingProbe& probe,
                        bool missingFileFails);

    const DriveTable& drives() const { return drives_; }
    // The names kept of a host directory, if this locator read it.
    const std::vector<std::string>* keptListing(const std::string& directory) const {
        return keptNames(directory);
    }

  private:
    struct Match;
    Match matchName(const std::string& directory, const std::string& dosName, bool needEntry,
                    bool exactKnownMissing, bool missFails);
    Match matchBySpelling(const std::string& directory, const std::string& dosName,
                          const std::vector<std::size_t>& letters, bool needEntry);
    std::size_t listingIndex(const std::string& directory) const;
    const std::vector<std::string>* keptNames(const std::string& directory) const;
    bool readDuringThisLookUp(const std::string& directory) const;
    HostResult readDirectory(const std::string& directory);

    HostFiles& files_;
    const DriveTable& drives_;
    // The names of each directory read, by host directory: a run reads a handful.
    std::vector<std::pair<std::string, std::vector<std::string>>> listings_;
    std::vector<std::size_t> readThisLookUp_;  // listings read during the look-up at hand
    std::vector<std::string> listable_;        // directories found to open for a listing
};

// One look-up with nothing kept from earlier ones, name by name.
HostLocation locateHostPath(HostFiles& files, const DriveTable& drives, std::string_view dosPath);

}  // namespace greldock
