/*
 * Stands between the code under test and the real host files, so that a test can make a chosen
 * call fail. Each call goes through nextCall, which tells the observer and then counts the call
 * with the plan. A planned fault usually returns before the host is touched; write and close are
 * the exceptions, since they still reach the real files. Opened descriptors are noted in the plan
 * and struck off again by close, which shows leaks.
 */
#include "support/faulty_files.h"

#include <algorithm>

namespace greldock {

// The observer runs before the plan is asked, so a fault it plans for the announced number still
// strikes this very call.
const FaultPlan::Fault* FaultyFiles::nextCall(HostCall kind, int descriptor) {
    if (observer_)
        observer_(kind, plan_.callCount(kind) + 1, descriptor);
    return plan_.next(kind);
}

HostResult FaultyFiles::inspect(const std::string& path, HostEntry& entry) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Inspect))
        return HostResult::failure(fault->error);
    return real_.inspect(path, entry);
}

HostResult FaultyFiles::describe(int descriptor, HostEntry& entry) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Describe, descriptor))
        return HostResult::failure(fault->error);
    return real_.describe(descriptor, entry);
}

HostResult FaultyFiles::listDirectory(const std::string& path, std::vector<std::string>& names) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::ListDirectory))
        return HostResult::failure(fault->error);
    return real_.listDirectory(path, names);
}

HostResult FaultyFiles::findEntry(const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::FindEntry))
        return HostResult::failure(fault->error);
    return real_.findEntry(path);
}

HostResult FaultyFiles::checkListable(const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::CheckListable))
        return HostResult::failure(fault->error);
    return real_.checkListable(path);
}

HostResult FaultyFiles::openForReading(const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::OpenForReading))
        return HostResult::failure(fault->error);
    // Only a successful open adds its descriptor to the plan; a failed result passes through
    // unchanged.
    return plan_.opened(real_.openForReading(path));
}

HostResult FaultyFiles::openForWriting(const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::OpenForWriting))
        return HostResult::failure(fault->error);
    return plan_.opened(real_.openForWriting(path));
}

HostResult FaultyFiles::create(const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Create))
        return HostResult::failure(fault->error);
    return plan_.opened(real_.create(path));
}

HostResult FaultyFiles::read(int descriptor, void* buffer, std::size_t size) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Read, descriptor))
        return HostResult::failure(fault->error);
    HostResult result = real_.read(descriptor, buffer, size);
    // Counts the bytes really delivered rather than the size asked for, so failed reads and the
    // end of the file add nothing.
    if (result.ok())
        bytesRead_ += static_cast<std::size_t>(result.value);
    return result;
}

HostResult FaultyFiles::write(int descriptor, const void* buffer, std::size_t size) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Write, descriptor)) {
        // An error of 0 marks a short write, which goes on to the real file with fewer bytes.
        if (fault->error != 0)
            return HostResult::failure(fault->error);
        // Always fewer bytes than asked, so that the planned fault is really met.
        std::size_t written = std::min(fault->bytesWritten, size == 0 ? 0 : size - 1);
        // For a size of 10, a plan of 4 bytes writes 4, and a plan of 100 writes 9. A size of 0 is
        // handled apart because size - 1 would wrap round to a huge number.
        return real_.write(descriptor, buffer, written);
    }
    return real_.write(descriptor, buffer, size);
}

HostResult FaultyFiles::truncate(int descriptor) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::Truncate, descriptor))
        return HostResult::failure(fault->error);
    return real_.truncate(descriptor);
}

HostResult FaultyFiles::close(int descriptor) {
    // A refused close still releases the descriptor, as on the real host, so
    // that a test can tell a leak from a refusal.
    const FaultPlan::Fault* fault = nextCall(HostCall::Close, descriptor);
    HostResult result = real_.close(descriptor);
    // Struck off whatever the real close answered, so a failed close does not count as a leak.
    plan_.closed(descriptor);
    if (fault)
        return HostResult::failure(fault->error);
    return result;
}

HostResult FaultyFiles::openReplacement(int descriptor, const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::OpenReplacement, descriptor))
        return HostResult::failure(fault->error);
    // The replacement is a second descriptor beside the one passed in, and each needs its own
    // close.
    return plan_.opened(real_.openReplacement(descriptor, path));
}

// Leaves the list of open descriptors alone, so the replacement counts as open until close is
// called for it, whether the commit succeeds or not.
HostResult FaultyFiles::commitReplacement(int replacement, const std::string& path) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::CommitReplacement, replacement))
        return HostResult::failure(fault->error);
    return real_.commitReplacement(replacement, path);
}

}  // namespace greldock
