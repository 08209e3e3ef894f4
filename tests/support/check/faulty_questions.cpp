/*
 * Puts a fault plan in front of the real host questions. Every method here asks the plan first,
 * once per call and with its own kind of question. If the plan returns a fault, the method fails
 * with that fault's error and the real host is not asked; otherwise the real answer is passed on.
 */
#include "support/check/faulty_questions.h"

namespace greldock {

HostResult FaultyQuestions::describePath(const std::string& path, HostFileFacts& facts) {
    // A null pointer means that no fault is due for this call. On a fault, facts keeps what the
    // caller had in it.
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::DescribePath))
        return HostResult::failure(fault->error);
    return real_.describePath(path, facts);
}

HostResult FaultyQuestions::checkAccess(const std::string& path, int mode) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::CheckAccess))
        return HostResult::failure(fault->error);
    return real_.checkAccess(path, mode);
}

HostResult FaultyQuestions::describeFileSystem(const std::string& path,
                                               HostFileSystemFacts& facts) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::DescribeFileSystem))
        return HostResult::failure(fault->error);
    return real_.describeFileSystem(path, facts);
}

HostResult FaultyQuestions::resolveLinks(const std::string& path, std::string& resolved) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::ResolveLinks))
        return HostResult::failure(fault->error);
    return real_.resolveLinks(path, resolved);
}

HostResult FaultyQuestions::openWithoutWaiting(const std::string& path, bool forWriting) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::OpenWithoutWaiting))
        return HostResult::failure(fault->error);
    // The result of a real open goes through the plan as well, unlike the other answers. A planned
    // fault returns earlier, as nothing was opened.
    return plan_.opened(real_.openWithoutWaiting(path, forWriting));
}

HostResult FaultyQuestions::openRefusal(const std::string& path, bool forWriting,
                                        OpenRefusal& refusal) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::OpenRefusal))
        return HostResult::failure(fault->error);
    return real_.openRefusal(path, forWriting, refusal);
}

HostResult FaultyQuestions::lockHolders(const std::string& path, std::vector<long>& processes) {
    if (const FaultPlan::Fault* fault = plan_.next(HostQuestion::LockHolders)) {
        // Emptied so that entries from an earlier call cannot be read as holders after the
        // failure.
        processes.clear();
        return HostResult::failure(fault->error);
    }
    return real_.lockHolders(path, processes);
}

}  // namespace greldock
