/*
 * Replaces a host file by way of a temporary file beside it, and sweeps up temporaries left by
 * processes that are gone. The sweep belongs before the replacement, under the same node lock.
 */
#include "door/drop_file_install.h"

#include <vector>

#include "door/door_process.h"
#include "platform/host_path.h"

namespace greldock {

namespace {

Problem hostProblem(std::string_view what, const std::string& path, int error) {
    return Problem(std::string(what) + " " + path + ": " + hostErrorText(error));
}

}  // namespace

Problem replaceHostFile(HostFiles& files, SharedDirectory& directories,
                        const std::string& directory, const std::string& target,
                        std::string_view bytes) {
    std::string temporary;
    HostResult created = directories.createTemporary(directory, temporary);
    if (!created.ok())
        return hostProblem("cannot create a temporary file in", directory, created.error);
    int descriptor = static_cast<int>(created.value);

    // Carried along rather than returned at once, so that every failure from here on still closes
    // the descriptor and removes the temporary file.
    Problem failure;
    // The new file keeps the old one's privacy: it may hold a password line.
    if (HostResult matched = directories.matchAccess(descriptor, target); !matched.ok())
        failure =
            hostProblem("cannot give the access of " + target + " to", temporary, matched.error);
    else if (int error = writeAll(files, descriptor, bytes); error != 0)
        failure = hostProblem("cannot write", temporary, error);
    // A refused close may mean the bytes never reached the disk.
    HostResult closed = files.close(descriptor);
    // An earlier failure is the one reported; a close error does not overwrite it.
    if (!failure && !closed.ok())
        failure = hostProblem("cannot write", temporary, closed.error);
    if (!failure) {
        HostResult renamed = directories.rename(temporary, target);
        // After the rename the temporary name is gone, so success leaves before the removal below.
        if (renamed.ok())
            return {};
        failure = hostProblem("cannot put the new file in the place of", target, renamed.error);
    }
    // Reached only with a failure set; if the removal fails too, the reason names both, so the
    // sysop knows which file remains.
    if (HostResult removed = directories.remove(temporary); !removed.ok())
        return Problem(failure.reason() + "; the temporary file " + temporary +
                       " is left: " + hostErrorText(removed.error));
    return failure;
}

void removeStaleTemporaryFiles(HostFiles& files, SharedDirectory& directories,
                               const std::string& directory,
                               const std::vector<std::string>* listed) {
    std::vector<std::string> names;
    if (listed == nullptr && !files.listDirectory(directory, names).ok())
        return;  // the replacement that follows reports a directory it cannot use
    for (const std::string& name : listed != nullptr ? *listed : names) {
        // A name that yields no process number is not one of these temporaries and is left alone.
        std::optional<long> owner = temporaryFileProcess(name);
        if (!owner)
            continue;
        // A removal that fails is tried again by the next run.
        HostResult running = directories.processExists(*owner);
        // Only a definite answer of 0 allows the removal: when the query itself fails, the owner
        // may still be running and its file stays.
        if (running.ok() && running.value == 0)
            directories.remove(joinHostPath(directory, name));
    }
}

}  // namespace greldock
