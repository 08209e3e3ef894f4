/*
 * Puts the fault plan in front of a real shared directory. Each method here first counts its call
 * with the plan; a planned fault returns its error at once, and otherwise the real directory does
 * the work. Calls that give a descriptor pass their result through the plan's opened, so that a
 * test can find descriptors left open.
 */
#include "support/faulty_directory.h"

namespace greldock {

HostResult FaultyDirectory::lockDirectory(const std::string& path,
                                          std::chrono::steady_clock::time_point deadline) {
    // The plan is asked before the real call, so a planned failure takes no lock and leaves no
    // descriptor to release.
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::LockDirectory))
        return HostResult::failure(fault->error);
    return plan_.opened(real_.lockDirectory(path, deadline));
}

HostResult FaultyDirectory::createTemporary(const std::string& directory, std::string& path) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::CreateTemporary))
        return HostResult::failure(fault->error);
    // The real call fills in path; after a planned failure it keeps whatever the caller had in it.
    return plan_.opened(real_.createTemporary(directory, path));
}

HostResult FaultyDirectory::matchAccess(int descriptor, const std::string& model) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::MatchAccess))
        return HostResult::failure(fault->error);
    return real_.matchAccess(descriptor, model);
}

HostResult FaultyDirectory::openForAppending(const std::string& path) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::OpenForAppending))
        return HostResult::failure(fault->error);
    return plan_.opened(real_.openForAppending(path));
}

HostResult FaultyDirectory::rename(const std::string& from, const std::string& to) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::Rename))
        return HostResult::failure(fault->error);
    // A planned failure leaves both names untouched on the host.
    return real_.rename(from, to);
}

HostResult FaultyDirectory::remove(const std::string& path) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::Remove))
        return HostResult::failure(fault->error);
    return real_.remove(path);
}

HostResult FaultyDirectory::processExists(long process) {
    if (const FaultPlan::Fault* fault = plan_.next(DirectoryCall::ProcessExists))
        return HostResult::failure(fault->error);
    return real_.processExists(process);
}

}  // namespace greldock
