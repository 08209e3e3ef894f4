/*
 * Ends a run by closing its channels, restoring the interrupt keys and finishing the console; a
 * failure met while closing is reported and sets status 255, with no trap consulted.
 */
#include "run/end_of_run.h"

#include "run/untrapped_report.h"

namespace greldock {

void EndOfRun::endRun() {
    // Forgets the failure that led to a trap exit, so the key wait below can happen only if a
    // close fails.
    traps_.clearFailure();
    closeAndRestore();
}

void EndOfRun::endAfterUntrappedFailure(FailureNumber number) {
    report(number);
    closeAndRestore();
}

void EndOfRun::report(FailureNumber number) {
    traps_.recordFailure(number);
    traps_.setUntrappedExitStatus();
    process_.writeOutput(untrappedFailureReport(number, step_));
}

void EndOfRun::closeAndRestore() {
    traps_.disableDispatch();
    channels_.closeAllChannels([this](const Failure& failure) { report(failure.number()); });
    if (traps_.currentFailure() != 0 && process_.standardInputIsTerminal() &&
        process_.standardOutputIsTerminal()) {
        process_.writeOutput("\r\nHit any key to return to system");
        process_.awaitKeyPress();
        process_.writeOutput("\r\n");
    }
    process_.restoreInterruptKeys();
    console_.finish();
}

}  // namespace greldock
