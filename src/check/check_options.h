#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_options.h"

namespace greldock {

// How greldock-check was asked to look.
struct CheckOptions {
    std::optional<DoorOptions> door;  // with --dropfile: the door's steps come first
    bool showFiles = false;           // --show: the report also shows each file's bytes
    bool raw = false;                 // --show=raw: only the bytes, no report
    std::string rawName;              // the one file --show=raw:NAME asks for; empty for all
};

// What the command line asks for: a look, the help, the version, or nothing
// because it is wrong (refusal says why).
struct CheckCommand {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Wrong;
    CheckOptions options;
    std::string refusal;
};

// Reads the words left to right: --help and --version answer at once, and the
// first wrong word ends the reading, so what comes after it is not looked at.
CheckCommand parseCheckCommand(const std::vector<std::string_view>& arguments);

inline constexpr std::string_view checkUsage =
    "usage: greldock-check [--show | --show=raw[:NAME]]\n"
    "                      [--dropfile DROPFILE [--format tribbs|door|door32]]\n"
    "       greldock-check --help | --version\n";

// What --help prints after the usage.
inline constexpr std::string_view checkHelp =
    "Runs greldock's whole run here, with the same drive variables (GRELDOCK_DRIVE_<L>)\n"
    "and working directory, but keeps every file it would write in memory: nothing on\n"
    "disk is created, changed or emptied, and no key is awaited. It reports each file\n"
    "opened and each field read, how the run would end and why (the real failure, not\n"
    "only the stage), what the screen would show, which files would change, and hints\n"
    "for common set-up mistakes. Run it as the user the BBS runs greldock as: every\n"
    "open is answered as the host answers that user.\n"
    "  --show          also print the bytes of every file the run would write,\n"
    "                  escaped as the report says\n"
    "  --show=raw      print only the exact bytes of the files the run would write,\n"
    "                  one after the other, to standard output (for cmp)\n"
    "  --show=raw:NAME the same for one file, named by its host path, its DOS path\n"
    "                  or its last name (57.BBS)\n"
    "  --dropfile DROPFILE\n"
    "                  first show what greldock-door would do with DROPFILE: the\n"
    "                  form found, each value mapped, the classic TRIBBS.SYS it\n"
    "                  writes (kept in memory) and the file it replaces; the run\n"
    "                  then reads that TRIBBS.SYS. No lock is taken.\n"
    "  --format FORMAT the drop file's form, tribbs, door or door32, as\n"
    "                  greldock-door --format takes it (only with --dropfile)\n"
    "  --version       print the version\n"
    "Exit status: 0 the run would end normally or with no user to process,\n"
    "1 through a trap exit, 2 for a wrong argument, 3 with an untrapped failure,\n"
    "4 the check itself could not look (a question it asked the host went\n"
    "unanswered; the report says which), 5 the run would write more than the\n"
    "check holds in memory, so how it ends is not known,\n"
    "6 greldock-door would refuse the drop file or could not put the classic form\n"
    "in place (it would exit with status 4, write nothing and not run greldock),\n"
    "or another node holds its lock now (it would wait, then exit with status 5).\n";

}  // namespace greldock
