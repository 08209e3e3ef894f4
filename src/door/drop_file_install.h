#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "failure/problem.h"
#include "platform/host_error.h"
#include "platform/host_files.h"
#include "platform/host_path.h"
#include "platform/shared_directory.h"

namespace greldock {

// Puts new bytes in the place of a host file in one step: they go to a new
// temporary file in the same directory, which is closed and renamed over the
// old file. A reader sees the old file or the new one, never a part. The file
// is not synced: a drop file lives for one call, and the BBS writes a fresh
// one for the next, so waiting for the disk would only keep the caller waiting.
// On any failure the old file stays as it was and the temporary file is
// removed again. Gives what went wrong, if anything did.
Problem replaceHostFile(HostFiles& files, SharedDirectory& directories,
                        const std::string& directory, const std::string& target,
                        std::string_view bytes);

// Removes the temporary files of replaceHostFile's own naming in a directory
// whose process no longer exists: a node killed outright leaves its own behind.
// Only under the node lock, so no running node's file is among them. The
// directory's names, when given (read before the lock), are used rather than
// read again: a file that a node killed since then left is not among them,
// and the next node removes it.
void removeStaleTemporaryFiles(HostFiles& files, SharedDirectory& directories,
                               const std::string& directory,
                               const std::vector<std::string>* listed = nullptr);

}  // namespace greldock
