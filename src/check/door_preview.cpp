/*
 * Decides from a finished preview whether the door's run would get past its own steps, by outcome,
 * install problem and lock holders.
 */
#include "check/door_preview.h"

namespace greldock {

bool DoorPreview::wouldRun() const {
    switch (preparation.outcome) {
        case ClassicPreparation::Outcome::NoConfiguration:
            return true;
        case ClassicPreparation::Outcome::Refused:
            return false;
        case ClassicPreparation::Outcome::Ready:
            return !installProblem && nodeLockHolders.empty();
    }
    return false;
}

}  // namespace greldock
