/*
 * Asks the fault plan before each call to a real environment, telling the observer first when one
 * is set.
 */
#include "support/faulty_environment.h"

namespace greldock {

const FaultPlan::Fault* FaultyEnvironment::nextCall(HostCall kind) {
    // The plan has not counted this call yet, hence the 1 added: the first call is announced as
    // number 1.
    if (observer_)
        observer_(kind, plan_.callCount(kind) + 1);
    return plan_.next(kind);
}

std::optional<std::string> FaultyEnvironment::workingDirectory() {
    // An optional has no room for an error, so the planned number is dropped and only the absence
    // shows.
    if (nextCall(HostCall::WorkingDirectory))
        return std::nullopt;
    return real_.workingDirectory();
}

HostResult FaultyEnvironment::listEnvironment(const std::string& prefix, Variables& found) {
    if (const FaultPlan::Fault* fault = nextCall(HostCall::ListEnvironment))
        return HostResult::failure(fault->error);
    return real_.listEnvironment(prefix, found);
}

std::optional<std::string> FaultyEnvironment::variable(const std::string& name) {
    if (nextCall(HostCall::ReadVariable))
        return std::nullopt;
    return real_.variable(name);
}

}  // namespace greldock
