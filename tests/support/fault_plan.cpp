/*
 * Counts calls by kind, looks up the fault planned for each, and keeps the list of open
 * descriptors.
 */
#include "support/fault_plan.h"

#include <algorithm>

namespace greldock {

// The pointer leads into faults_, so it holds only until faults are added or cleared. The first
// match wins when two are planned for one call.
const FaultPlan::Fault* FaultPlan::counted(const CallKey& key) {
    int nth = ++counts_[key];
    for (const PlannedFault& planned : faults_) {
        if (planned.kind == key && planned.nth == nth)
            return &planned.fault;
    }
    return nullptr;
}

HostResult FaultPlan::opened(HostResult result) {
    if (result.ok())
        open_.push_back(static_cast<int>(result.value));
    return result;
}

void FaultPlan::closed(int descriptor) {
    open_.erase(std::remove(open_.begin(), open_.end(), descriptor), open_.end());
}

}  // namespace greldock
