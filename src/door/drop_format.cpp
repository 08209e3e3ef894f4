/*
 * Translates between DropFormat values and their names, with the file name lookup comparing
 * against formatName's own strings so that the name recognised and the name shown cannot drift
 * apart.
 */
#include "door/drop_format.h"

#include "platform/dos_name.h"
#include "platform/host_path.h"

namespace greldock {

std::optional<DropFormat> formatFromChoice(std::string_view choice) {
    if (choice == "tribbs")
        return DropFormat::TribbsSys;
    if (choice == "door")
        return DropFormat::DoorSys;
    if (choice == "door32")
        return DropFormat::Door32Sys;
    return std::nullopt;
}

std::optional<DropFormat> formatFromFileName(std::string_view fileName) {
    std::string name = hostNameOf(fileName);
    // A form left out of this list is not recognised by file name, even when formatName knows it.
    for (DropFormat format : {DropFormat::TribbsSys, DropFormat::DoorSys, DropFormat::Door32Sys}) {
        if (equalIgnoringAsciiCase(name, formatName(format)))
            return format;
    }
    return std::nullopt;
}

bool isDorinfoFileName(std::string_view fileName) {
    std::string name = toDosUpper(hostNameOf(fileName));
    constexpr std::string_view prefix = "DORINFO";
    constexpr std::string_view suffix = ".DEF";
    // What stands between prefix and suffix may be anything or nothing: DORINFO.DEF, at 7 + 4 = 11
    // characters, matches, and so does DORINFO12.DEF.
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

std::string_view formatName(DropFormat format) {
    switch (format) {
        case DropFormat::TribbsSys:
            return "TRIBBS.SYS";
        case DropFormat::DoorSys:
            return "DOOR.SYS";
        case DropFormat::Door32Sys:
            return "DOOR32.SYS";
    }
    return "";
}

}  // namespace greldock
