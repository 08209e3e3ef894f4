/*
 * Writes the banner and the coloured messages of a run's exits to the console. Fixed messages go
 * through showExitLines, while the template exit builds its lines one at a time. Nothing here
 * closes files or changes the run's status: NoticeRun ends the run after an exit's messages.
 */
#include "run/exits.h"

#include <initializer_list>

#include "textio/text.h"

namespace greldock {

namespace {

constexpr std::int16_t exitColor = 12;

void showExitLines(Console& console, std::initializer_list<std::string_view> lines) {
    console.putLine("");
    console.putLine("");
    for (std::string_view line : lines) {
        console.setColor(exitColor, 0);
        console.putLine(line);
    }
}

}  // namespace

void showBanner(Console& console) {
    console.setColor(11, 0);
    console.putText(bannerTitle);
    console.setColor(5, 0);
    console.putLine(bannerCredit);
    console.setColor(14, 0);
    console.putLine(bannerRights);
}

// The name is used for TemplateTrap alone, which NoticeRun sets after reading the configuration;
// the other exits may be handed a name not yet read.
void showTrapExit(Console& console, Trap trap, std::string_view templateName) {
    switch (trap) {
        case Trap::ConfigTrap:
            showExitLines(console, {"GRELDOCK.CFG not found.",
                                    "Configuration file must be named GRELDOCK.CFG"});
            return;
        case Trap::DropFileTrap:
            showExitLines(console,
                          {"TRIBBS.SYS not found or corrupted.", "Caller likely dropped carrier."});
            return;
        case Trap::TemplateTrap:
            // Each line is built only when its turn comes: a name too long for a
            // text value fails there, with the lines before it already shown.
            console.putLine("");
            console.putLine("");
            console.setColor(exitColor, 0);
            console.putLine(joinText({"No ", templateName, " file found."}));
            console.setColor(exitColor, 0);
            console.putLine(joinText({"Make sure the ", templateName, " file is in the same"}));
            console.setColor(exitColor, 0);
            console.putLine("directory as GRELDOCK.EXE!");
            return;
        // No trap means no exit to show; NoticeRun sends such a failure to the untrapped report
        // instead.
        case Trap::None:
            return;
    }
}

void showNoUserExit(Console& console) {
    showExitLines(console, {"No users to process on this call."});
}

}  // namespace greldock
