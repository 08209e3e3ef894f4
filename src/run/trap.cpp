/*
 * Maps a trap to fixed text; None leaves the switch and reaches the return at the end.
 */
#include "run/trap.h"

namespace greldock {

std::string_view trapName(Trap trap) {
    switch (trap) {
        case Trap::ConfigTrap:
            return "ConfigTrap";
        case Trap::DropFileTrap:
            return "DropFileTrap";
        case Trap::TemplateTrap:
            return "TemplateTrap";
        case Trap::None:
            break;
    }
    return "no trap";
}

}  // namespace greldock
