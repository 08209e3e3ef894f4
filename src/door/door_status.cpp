/*
 * Maps a notice run's ending to the exit status the door gives.
 */
#include "door/door_status.h"

namespace greldock {

int statusForEnding(RunEnding ending) {
    switch (ending) {
        case RunEnding::Normal:
        case RunEnding::NoUserExit:
            return normalEndStatus;
        case RunEnding::TrapExit:
            return trapExitStatus;
        case RunEnding::Untrapped:
            return untrappedFailureStatus;
    }
    // A value that no case names counts as an untrapped failure.
    return untrappedFailureStatus;
}

}  // namespace greldock
