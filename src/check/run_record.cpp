/*
 * Keeps what a run reports to its observer as one list of events, and answers later questions by
 * scanning that list from the front. An open arrives in pieces: openAttempted appends an entry,
 * and pathResolved, hostLocated and openFailed fill it in while it is still the last event. Fields
 * read go to a list of their own, so their order relative to the events is not kept.
 */
#include "check/run_record.h"

namespace greldock {

std::vector<FieldRead> RunRecord::fieldsRead(int channel) const {
    std::vector<FieldRead> found;
    for (const FieldRead& field : fields_) {
        if (field.channel == channel)
            found.push_back(field);
    }
    return found;
}

// The first open of the number wins. The pointer leads into events_, so it must not be kept across
// a call that appends an event.
const ChannelOpen* RunRecord::openOf(int channel) const {
    for (const RunEvent& event : events_) {
        const auto* open = std::get_if<ChannelOpen>(&event);
        if (open != nullptr && open->number == channel)
            return open;
    }
    return nullptr;
}

std::vector<RaisedFailure> RunRecord::failures() const {
    std::vector<RaisedFailure> found;
    for (const RunEvent& event : events_) {
        if (const auto* failure = std::get_if<RaisedFailure>(&event))
            found.push_back(*failure);
    }
    return found;
}

bool RunRecord::reached(Step step) const {
    for (const RunEvent& event : events_) {
        const auto* begun = std::get_if<StepBegun>(&event);
        if (begun != nullptr && begun->step == step)
            return true;
    }
    return false;
}

// Null unless the newest event is an open; details that come after any other event are dropped, so
// openFailed has to arrive before failureRaised for the same open.
ChannelOpen* RunRecord::openInProgress() {
    if (events_.empty())
        return nullptr;
    return std::get_if<ChannelOpen>(&events_.back());
}

void RunRecord::stepBegins(Step step, Trap trapInForce) {
    // Step and trap are remembered because closeFailed is not given them.
    step_ = step;
    trap_ = trapInForce;
    events_.push_back(StepBegun{step});
}

void RunRecord::trapSet(Trap trap) {
    trap_ = trap;
    events_.push_back(TrapSet{trap});
}

void RunRecord::levelTest(std::int16_t securityLevel, std::int16_t unvalidatedLevel) {
    events_.push_back(LevelTest{securityLevel, unvalidatedLevel});
}

void RunRecord::failureRaised(FailureNumber number, Step step, Trap trap, bool trapped) {
    events_.push_back(RaisedFailure{number, step, trap, trapped, 0});
}

void RunRecord::runEnded(RunEnding ending, int exitStatus) {
    ending_ = ending;
    exitStatus_ = exitStatus;
}

void RunRecord::openAttempted(int number, OpenMode mode, std::string_view path) {
    ChannelOpen open;
    open.number = number;
    open.mode = mode;
    open.pathAsBuilt = std::string(path);
    events_.push_back(open);
}

void RunRecord::pathResolved(const std::string& fullPath) {
    if (ChannelOpen* open = openInProgress())
        open->fullPath = fullPath;
}

void RunRecord::hostLocated(const HostLocation& location) {
    if (ChannelOpen* open = openInProgress())
        open->location = location;
}

void RunRecord::openFailed(int /*number*/, FailureNumber failure) {
    if (ChannelOpen* open = openInProgress())
        open->failure = failure;
}

void RunRecord::closeFailed(int number, FailureNumber failure) {
    // Only the end of the run closes through here, where no trap takes a failure.
    events_.push_back(RaisedFailure{failure, step_, trap_, false, number});
}

}  // namespace greldock
