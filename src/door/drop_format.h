#pragma once

#include <optional>
#include <string_view>

namespace greldock {

// The drop file forms a BBS writes that greldock-door can turn into the
// classic TRIBBS.SYS.
enum class DropFormat { TribbsSys, DoorSys, Door32Sys };

// How the form of a drop file was settled.
enum class FormatSource { Choice, FileName, Content };

// The form named on the command line: "tribbs", "door" or "door32".
std::optional<DropFormat> formatFromChoice(std::string_view choice);

// The form a file name names, case ignored: tribbs.sys, door.sys, door32.sys.
// Only the last name of a path counts.
std::optional<DropFormat> formatFromFileName(std::string_view fileName);

// A DORINFOx.DEF by its name (dorinfo*.def, case ignored): a form that does
// not carry the caller's record number.
bool isDorinfoFileName(std::string_view fileName);

// The form's file name as a sysop knows it: "TRIBBS.SYS", "DOOR.SYS", "DOOR32.SYS".
std::string_view formatName(DropFormat format);

}  // namespace greldock
